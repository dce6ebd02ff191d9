// The animation and transition records live with the pages that own them.
#pragma once

#include "document/animationrecords.h"
#include "document/slidetransition.h"
