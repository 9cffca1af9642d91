#pragma once

#include <QIcon>

// The icon table shared by the list frames' actions and the navigation
// window's toolbar, by image index.
namespace FrameImages {
QIcon icon(int index);   // a null icon for indexes without an image
int count();
} // namespace FrameImages
