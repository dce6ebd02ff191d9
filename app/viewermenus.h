// The viewer's own menus, as tables of rows: the slide view's context menu.
#pragma once

#include "frame/menus/menutemplate.h"

#include <cstddef>

// The context menu of the slide view. Its "Go to Slide" submenu holds the
// page list placeholder, which the frame replaces by one entry per slide.
const QelMenuRow* GetSlideContextMenuRows(size_t* count);
