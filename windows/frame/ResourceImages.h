// The drawn pictures of the program's Qt resource file: icon 128, the toolbar's button strip,
// the row icons (bitmap 144), the splash (148) and the tree icons (150). Image lists are strips
// of 16-pixel-wide images whose magenta (255, 0, 255) pixels are transparent.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

#include "platform/Types.h"

class CResourceImages {
public:
    static QIcon LoadIcon();
    // A null pixmap when the resource does not exist.
    static QPixmap LoadBitmap(UINT id);
    // The strip of bitmap id cut into images of the given width, magenta made transparent; empty
    // when the bitmap does not exist.
    static QList<QPixmap> LoadImageList(UINT id, int width);
    // The toolbar's images, one per button (separators take none).
    static QList<QPixmap> LoadToolbarImages();
};
