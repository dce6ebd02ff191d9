/*
 * Binds libgsf at run time: it opens the shared library, looks up the functions the program uses
 * and keeps them in one table of pointers. QelGsf() runs the loading on its first call and gives
 * back the same answer from then on, a failure included. Callers must test that answer for null
 * before they call through the table or ask QelGsfIsA() about a libgsf type.
 */
#include "platform/storage/gsflibrary.h"

#include "platform/base/dynsymbol.h"
#include "platform/base/log.h"

#include <gsf/gsf-utils.h>

namespace {

const QelGsfLibrary* Load()
{
    void* module = ::dlopen("libgsf-1.so.114", RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        QelLogWarning(
            "the compound-file library (libgsf-1.so.114) cannot be loaded: compound files are unreadable");
        return nullptr;
    }
    static QelGsfLibrary loaded;
    // decltype only names the type, so nothing here makes the program link against gsf_init.
    decltype(&::gsf_init) init = nullptr;
    // The chain stops at the first missing function; the table may then be half filled, but it is
    // not handed out.
    const bool complete =
        QelLoadSymbol(module, "gsf_init", init) &&
        QelLoadSymbol(module, "gsf_input_stdio_new_FILE", loaded.input_stdio_new_FILE) &&
        QelLoadSymbol(module, "gsf_input_size", loaded.input_size) &&
        QelLoadSymbol(module, "gsf_input_seek", loaded.input_seek) &&
        QelLoadSymbol(module, "gsf_input_read", loaded.input_read) &&
        QelLoadSymbol(module, "gsf_input_name", loaded.input_name) &&
        QelLoadSymbol(module, "gsf_infile_get_type", loaded.infile_get_type) &&
        QelLoadSymbol(module, "gsf_infile_num_children", loaded.infile_num_children) &&
        QelLoadSymbol(module, "gsf_infile_child_by_index", loaded.infile_child_by_index) &&
        QelLoadSymbol(module, "gsf_infile_child_by_name", loaded.infile_child_by_name) &&
        QelLoadSymbol(module, "gsf_infile_msole_get_type", loaded.infile_msole_get_type) &&
        QelLoadSymbol(module, "gsf_infile_msole_new", loaded.infile_msole_new) &&
        QelLoadSymbol(module, "gsf_infile_msole_get_class_id", loaded.infile_msole_get_class_id) &&
        QelLoadSymbol(module, "gsf_output_stdio_new_FILE", loaded.output_stdio_new_FILE) &&
        QelLoadSymbol(module, "gsf_output_write", loaded.output_write) &&
        QelLoadSymbol(module, "gsf_output_close", loaded.output_close) &&
        QelLoadSymbol(module, "gsf_output_is_closed", loaded.output_is_closed) &&
        QelLoadSymbol(module, "gsf_outfile_new_child", loaded.outfile_new_child) &&
        QelLoadSymbol(module, "gsf_outfile_msole_get_type", loaded.outfile_msole_get_type) &&
        QelLoadSymbol(module, "gsf_outfile_msole_new", loaded.outfile_msole_new) &&
        QelLoadSymbol(module, "gsf_outfile_msole_set_class_id", loaded.outfile_msole_set_class_id);
    if (!complete) {
        ::dlclose(module);
        QelLogWarning(
            "the compound-file library (libgsf-1.so.114) lacks functions: compound files are unreadable");
        return nullptr;
    }
    init();
    // The library stays loaded for the rest of the run.
    return &loaded;
}

} // namespace

const QelGsfLibrary* QelGsf()
{
    // A static local is initialised once even when threads race here, and a null result is kept
    // too: a failed load is not tried again.
    static const QelGsfLibrary* const library = Load();
    return library;
}

bool QelGsfIsA(const void* object, GType type)
{
    // Both guards run before GLib reads the type out of the instance; a zero type is no type.
    return object && type &&
           g_type_check_instance_is_a(static_cast<GTypeInstance*>(const_cast<void*>(object)), type);
}
