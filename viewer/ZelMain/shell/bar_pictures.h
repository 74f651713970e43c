#pragma once
// The pictures of the viewer's toolbar buttons, drawn here: one strip of
// 16 x 15 pictures for a list of commands, in their order.
#include <QImage>

#include <vector>

namespace zelmain {

inline constexpr int kButtonWidth = 16, kButtonHeight = 15;

QImage barPictures(const std::vector<int>& commands);

}  // namespace zelmain
