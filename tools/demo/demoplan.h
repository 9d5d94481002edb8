// The demo image's contents: varied terrain-like tiles of our own drawing, a
// map that uses all four overworld palettes and mirrored tiles, and blocks
// made of them.
#pragma once

#include "testsupport/imagebuilder.h"

namespace demo {

testsupport::ImagePlan DemoPlan();

}  // namespace demo
