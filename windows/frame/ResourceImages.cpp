/*
 * Loads pictures from the compiled-in Qt resources, making sure these are registered before a path
 * is used. Image strips are made transparent as a whole first and then cut into equal pieces from
 * left to right.
 */
#include "windows/frame/ResourceImages.h"

#include <QImage>

#include "resources/ResourceIds.h"
#include "resources/ToolbarResource.h"

// The resource file is compiled into a static library: its registration has to be asked for.
static void RegisterResources()
{
    // The static's initialiser runs once, however often this is called. Q_INIT_RESOURCE must not
    // be used inside a namespace, so the function stays outside the unnamed one below.
    static const bool registered = [] {
        Q_INIT_RESOURCE(Orvane);
        return true;
    }();
    (void)registered;
}

namespace {

QString BitmapPath(UINT id)
{
    RegisterResources();
    return QStringLiteral(":/bitmaps/%1.png").arg(id);
}

}  // namespace

QIcon CResourceImages::LoadIcon()
{
    RegisterResources();
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(IDR_MAINFRAME).arg(size));
    return icon;
}

QPixmap CResourceImages::LoadBitmap(UINT id)
{
    return QPixmap(BitmapPath(id));
}

QList<QPixmap> CResourceImages::LoadImageList(UINT id, int width)
{
    QList<QPixmap> images;
    QImage strip(BitmapPath(id));
    // A width of 0 would keep the cutting loop from ever advancing.
    if (strip.isNull() || width <= 0)
        return images;
    // 32-bit pixels let a scan line be read as QRgb values and give each an alpha to clear.
    strip = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb magenta = qRgb(255, 0, 255);
    for (int y = 0; y < strip.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
        for (int x = 0; x < strip.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == (magenta & 0xFFFFFF))
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    // Only full pieces are cut: a strip 50 wide at width 16 gives images at 0, 16 and 32, and the
    // last 2 columns are dropped.
    for (int x = 0; x + width <= strip.width(); x += width)
        images.append(QPixmap::fromImage(strip.copy(x, 0, width, strip.height())));
    return images;
}

QList<QPixmap> CResourceImages::LoadToolbarImages()
{
    const CToolbarResource& toolbar = GetMainToolbar();
    return LoadImageList(IDR_MAINFRAME, toolbar.buttonWidth);
}
