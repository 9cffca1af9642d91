/*
 * Draws the small toolbar icons in code instead of loading them from image files. icon() looks an
 * index up in its cache first, then in kImages, and has draw() paint the matching glyph in its
 * table colour. The result is cached, so each image is painted once and later calls share it. An
 * index with no table entry yields a null icon and is not cached, so it is searched for again on
 * the next call.
 */
#include "frameimages.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace FrameImages {

namespace {

enum class Glyph { Plus, Pencil, Cross, Undo, Check, UnCheck, Refresh, Close, Eye, Magnifier, Printer, Sheet, Import, Copy };

struct ImageDef
{
    int index;
    Glyph glyph;
    QRgb colour;
};

// The images the frames and the navigation window use.
constexpr ImageDef kImages[] = {
    {0, Glyph::Printer, 0x4a5a70}, {2, Glyph::Plus, 0x2e8b3a},    {3, Glyph::Pencil, 0x2f6db5},
    {4, Glyph::Cross, 0xc0392b},   {6, Glyph::Undo, 0x8e6b1f},    {11, Glyph::Refresh, 0x2f8f8f},
    {12, Glyph::Close, 0x7a2020},  {17, Glyph::Import, 0x6b4fa0}, {18, Glyph::Copy, 0x3c6e9f},
    {19, Glyph::Eye, 0x2f6db5},    {21, Glyph::Magnifier, 0x444444}, {22, Glyph::Sheet, 0x1e7a3c},
    {25, Glyph::Check, 0x2e8b3a},  {29, Glyph::UnCheck, 0xc0392b},
};

// Paints one glyph in the pixel coordinates of a 16 x 16 transparent square. The cases share the
// pen set up before the switch, and those needing another pen or a brush change it only after
// their first strokes.
QPixmap draw(const ImageDef &def)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // fromRgb ignores the alpha bits, so the table's plain 0xRRGGBB values come out opaque.
    const QColor c = QColor::fromRgb(def.colour);
    QPen pen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    switch (def.glyph) {
    case Glyph::Plus:
        p.drawLine(8, 2, 8, 14);
        p.drawLine(2, 8, 14, 8);
        break;
    case Glyph::Pencil:
        p.drawLine(3, 13, 13, 3);
        p.drawLine(3, 13, 6, 13);
        break;
    case Glyph::Cross:
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    case Glyph::Undo:
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise when positive: this one
        // runs clockwise from the top through 270 degrees and ends at the left.
        p.drawArc(QRectF(3, 4, 10, 9), 90 * 16, -270 * 16);
        p.drawLine(8, 4, 5, 2);
        p.drawLine(8, 4, 5, 7);
        break;
    case Glyph::Check:
        p.drawLine(2, 8, 6, 12);
        p.drawLine(6, 12, 14, 3);
        break;
    case Glyph::UnCheck:
        p.drawLine(2, 8, 6, 12);
        p.drawLine(6, 12, 14, 3);
        p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1.5));
        p.drawLine(9, 9, 14, 14);
        p.drawLine(14, 9, 9, 14);
        break;
    case Glyph::Refresh:
        // Leaves a 60 degree gap at the right, from 330 to 30 degrees, where the arrow head goes.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 30 * 16, 300 * 16);
        p.drawLine(13, 3, 13, 7);
        p.drawLine(13, 7, 9, 7);
        break;
    case Glyph::Close:
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.drawLine(5, 5, 11, 11);
        p.drawLine(11, 5, 5, 11);
        break;
    case Glyph::Eye:
        p.drawEllipse(QRectF(2, 5, 12, 6));
        // Set after the outline, so only the pupil is filled.
        p.setBrush(c);
        p.drawEllipse(QRectF(6.5, 6.5, 3, 3));
        break;
    case Glyph::Magnifier:
        p.drawEllipse(QRectF(2.5, 2.5, 8, 8));
        p.drawLine(10, 10, 14, 14);
        break;
    case Glyph::Printer:
        p.drawRect(QRectF(2.5, 6.5, 11, 5));
        p.drawRect(QRectF(4.5, 2.5, 7, 4));
        p.drawRect(QRectF(4.5, 11.5, 7, 3));
        break;
    case Glyph::Sheet:
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
        p.setPen(QPen(c, 1));
        p.drawLine(3, 6, 13, 6);
        p.drawLine(3, 10, 13, 10);
        p.drawLine(8, 3, 8, 13);
        break;
    case Glyph::Import:
        p.drawLine(8, 2, 8, 11);
        p.drawLine(8, 11, 4, 7);
        p.drawLine(8, 11, 12, 7);
        p.drawLine(2, 14, 14, 14);
        break;
    case Glyph::Copy:
        p.drawRect(QRectF(2.5, 2.5, 8, 8));
        p.drawRect(QRectF(5.5, 5.5, 8, 8));
        break;
    }
    return pm;
}

} // namespace

QIcon icon(int index)
{
    // Pixmaps need the GUI application; none exists in pure core use.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QIcon();
    static QHash<int, QIcon> cache;
    if (const auto it = cache.constFind(index); it != cache.constEnd())
        return *it;
    for (const ImageDef &def : kImages) {
        if (def.index == index) {
            QIcon result(draw(def));
            cache.insert(index, result);
            return result;
        }
    }
    return QIcon();
}

int count()
{
    // One more than the highest index in kImages, 29. The numbering has gaps, so icon(1), for
    // example, is null although 1 is below the count.
    return 30;
}

} // namespace FrameImages
