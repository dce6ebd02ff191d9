// The animation and transition records live with the pages that own them.
#pragma once

#include "document/pages/animationrecords.h"
#include "document/pages/slidetransition.h"
