// The line, fill and picture properties of Office drawing shapes into the
// stroke (714) and fill (620) nodes and the picture element (662) of the
// HTML document model. Values come from the shape's property table, absent
// ones at their defaults; colours pass through the drawing's colour scheme.
#pragma once

#include "formats/html/htmlnode.h"
#include "formats/officedrawing/msdorecords.h"

#include <string>

int MsdoShapeStroke(const CMSDOShape& shape, const CMSDODrawing& drawing, const CZorHtmlNode& stroke);
int MsdoShapeFill(const CMSDOShape& shape, CMSDODrawing& drawing, const CZorHtmlNode& fill);
LONG MsdoLineStyle(const CMSDOShape& shape);
LONG MsdoLineDashing(const CMSDOShape& shape);
LONG MsdoLineWidth(const CMSDOShape& shape);

// Crop, contrast, brightness and colour mode of the picture element.
void MsdoPictureAdjust(const CMSDOShape& shape, const CZorHtmlNode& picture, LONG width, LONG height);
// Contrast and brightness of 16.16 values, -100 to 100.
LONG MsdoPictureContrast(uint32_t value);
LONG MsdoPictureBrightness(uint32_t value);

// Colours in lightness, hue and saturation of 0 to 240.
int MsdoColorHue(uint32_t rgb);
int MsdoColorLightness(uint32_t rgb);
int MsdoColorSaturation(uint32_t rgb);
uint32_t MsdoColorFromHls(int hue, int lightness, int saturation);
// The second colour of a one-colour gradient (shade type with bit 3).
uint32_t MsdoDerivedGradientColor(uint32_t first, uint32_t stored);
