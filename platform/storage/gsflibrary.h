// libgsf, the compound-file library, loaded by its fixed system name the
// first time a compound file is read or written: a presentation package
// never needs it, and a start-up that does not map it also leaves out
// libxml2 and ICU under it. Every reader and writer of compound files goes
// through these functions.
#pragma once

// The program's TRUE and FALSE come before GLib's.
#include "platform/base/wintypes.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>

struct QelGsfLibrary
{
    decltype(&::gsf_input_stdio_new_FILE) input_stdio_new_FILE = nullptr;
    decltype(&::gsf_input_size) input_size = nullptr;
    decltype(&::gsf_input_seek) input_seek = nullptr;
    decltype(&::gsf_input_read) input_read = nullptr;
    decltype(&::gsf_input_name) input_name = nullptr;
    decltype(&::gsf_infile_get_type) infile_get_type = nullptr;
    decltype(&::gsf_infile_num_children) infile_num_children = nullptr;
    decltype(&::gsf_infile_child_by_index) infile_child_by_index = nullptr;
    decltype(&::gsf_infile_child_by_name) infile_child_by_name = nullptr;
    decltype(&::gsf_infile_msole_get_type) infile_msole_get_type = nullptr;
    decltype(&::gsf_infile_msole_new) infile_msole_new = nullptr;
    decltype(&::gsf_infile_msole_get_class_id) infile_msole_get_class_id = nullptr;
    decltype(&::gsf_output_stdio_new_FILE) output_stdio_new_FILE = nullptr;
    decltype(&::gsf_output_write) output_write = nullptr;
    decltype(&::gsf_output_close) output_close = nullptr;
    decltype(&::gsf_output_is_closed) output_is_closed = nullptr;
    decltype(&::gsf_outfile_new_child) outfile_new_child = nullptr;
    decltype(&::gsf_outfile_msole_get_type) outfile_msole_get_type = nullptr;
    decltype(&::gsf_outfile_msole_new) outfile_msole_new = nullptr;
    decltype(&::gsf_outfile_msole_set_class_id) outfile_msole_set_class_id = nullptr;
};

// The library, set up for use (once per process); null when it cannot be
// loaded or lacks one of the functions: compound files are then unreadable.
const QelGsfLibrary* QelGsf();

// Whether `object` (a GObject, or null) is an instance of `type`.
bool QelGsfIsA(const void* object, GType type);
