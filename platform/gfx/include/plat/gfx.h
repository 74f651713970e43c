#pragma once
// Page drawing: surfaces, drawing contexts, pens, brushes, fonts and text.
#include <plat/gfx/dc.h>
#include <plat/gfx/fonts.h>
#include <plat/gfx/objects.h>
#include <plat/gfx/region.h>
#include <plat/gfx/surface.h>
#include <plat/gfx/types.h>
