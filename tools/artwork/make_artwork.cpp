// Draws the desktop program's skin: the window frame pieces, the tab and title
// button pictures and the program icon, at the pixel sizes the main window is
// laid out for. Run at build time; the output is the same on every run.
//
//   pixmora_artwork <output-folder>
//
// Writes bmpNNN.png (RGB) for the skin pictures and icon128_<size>.png (RGBA).
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Window and its pieces, in pixels.
constexpr int kWindowW = 773, kWindowH = 530;
constexpr int kPanelRight = 170, kTitleBottom = 59, kBorderLeft = 764, kBorderTop = 515;
constexpr int kTabX = 15, kTabW = 135, kTabH = 35;
constexpr int kTabY[4] = {49, 98, 146, 195};  // convert, monitor, preferences, About

const QColor kSkinTop(0x26, 0x36, 0x41);
const QColor kSkinBottom(0x17, 0x21, 0x29);
const QColor kText(0xC9, 0xD3, 0xD9);
const QColor kAccent(0x8D, 0xBB, 0x4C);
const QColor kAccentLight(0xCD, 0xE6, 0x9B);
const QColor kHover(0x2F, 0x45, 0x36);
const QColor kMuted(0x6F, 0x85, 0x94);

QFont UiFont(int pixelSize, bool bold) {
    QFont f("DejaVu Sans");
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

// The program icon at any size: a slate tile with a printed page turning into a picture.
void DrawIcon(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = r.width();
    QLinearGradient tile(r.topLeft(), r.bottomLeft());
    tile.setColorAt(0, QColor(0x34, 0x4B, 0x5A));
    tile.setColorAt(1, QColor(0x19, 0x25, 0x2E));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(r.adjusted(s * 0.02, s * 0.02, -s * 0.02, -s * 0.02), s * 0.2, s * 0.2);

    // The page with a folded corner.
    QRectF page(r.left() + s * 0.22, r.top() + s * 0.14, s * 0.56, s * 0.72);
    const qreal fold = s * 0.16;
    QPainterPath sheet;
    sheet.moveTo(page.topLeft());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.bottomRight());
    sheet.lineTo(page.bottomLeft());
    sheet.closeSubpath();
    p.setBrush(QColor(0xF7, 0xF9, 0xFA));
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(0xC4, 0xCE, 0xD4));
    p.drawPath(corner);

    // Print lines at the top, a picture below them.
    if (s >= 32) {
        p.setBrush(QColor(0x9A, 0xA8, 0xB1));
        for (int i = 0; i < 2; ++i)
            p.drawRect(QRectF(page.left() + s * 0.07, page.top() + s * (0.08 + 0.07 * i), s * (0.27 - 0.08 * i),
                              s * 0.03));
    }
    QRectF picture(page.left() + s * 0.06, page.top() + s * 0.27, page.width() - s * 0.12, s * 0.36);
    p.setBrush(QColor(0x2B, 0x6C, 0x9E));
    p.drawRect(picture);
    p.setBrush(QColor(0xF2, 0xC1, 0x4E));
    p.drawEllipse(QPointF(picture.right() - s * 0.1, picture.top() + s * 0.1), s * 0.05, s * 0.05);
    QPainterPath hills;
    hills.moveTo(picture.bottomLeft());
    hills.lineTo(picture.left() + picture.width() * 0.35, picture.top() + picture.height() * 0.35);
    hills.lineTo(picture.left() + picture.width() * 0.6, picture.top() + picture.height() * 0.7);
    hills.lineTo(picture.left() + picture.width() * 0.75, picture.top() + picture.height() * 0.5);
    hills.lineTo(picture.bottomRight());
    hills.closeSubpath();
    p.setBrush(kAccent);
    p.drawPath(hills);
    p.restore();
}

// Small line glyphs drawn left of the tab labels, in a 16 x 16 box.
void DrawGlyph(QPainter& p, int tab, const QRectF& box, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = box.center();
    switch (tab) {
    case 0: {  // convert: a page and an arrow out of it
        p.drawRect(QRectF(box.left() + 1, box.top() + 1, 8, 12));
        p.drawLine(QPointF(c.x() - 1, c.y() + 2), QPointF(box.right() - 1, c.y() + 2));
        p.drawLine(QPointF(box.right() - 4, c.y() - 1), QPointF(box.right() - 1, c.y() + 2));
        p.drawLine(QPointF(box.right() - 4, c.y() + 5), QPointF(box.right() - 1, c.y() + 2));
        break;
    }
    case 1: {  // monitor: a folder watched by an eye
        QPainterPath eye;
        eye.moveTo(box.left() + 1, c.y());
        eye.quadTo(c.x(), box.top() - 2, box.right() - 1, c.y());
        eye.quadTo(c.x(), box.bottom() + 2, box.left() + 1, c.y());
        p.drawPath(eye);
        p.setBrush(color);
        p.drawEllipse(c, 2.3, 2.3);
        break;
    }
    case 2: {  // preferences: a gear
        p.drawEllipse(c, 4.2, 4.2);
        p.drawEllipse(c, 1.6, 1.6);
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(c);
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, -5.2), QPointF(0, -7.2));
            p.restore();
        }
        break;
    }
    default: {  // About: an "i" in a circle
        p.drawEllipse(c, 7, 7);
        p.drawLine(QPointF(c.x(), c.y() - 1), QPointF(c.x(), c.y() + 4));
        p.setBrush(color);
        p.drawEllipse(QPointF(c.x(), c.y() - 3.8), 0.9, 0.9);
        break;
    }
    }
    p.restore();
}

QColor Mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// The whole window as one picture; the frame pieces are cut out of it, so
// overlapping pieces agree pixel for pixel.
QImage DrawSkin() {
    QImage img(kWindowW, kWindowH, QImage::Format_RGB32);
    QPainter p(&img);
    // Flat behind the tabs, so the one marker picture matches at every tab;
    // darker towards the foot.
    constexpr int kFlatUntil = 240;
    for (int y = 0; y < kWindowH; ++y) {
        p.setPen(y < kFlatUntil ? kSkinTop : Mix(kSkinTop, kSkinBottom, double(y - kFlatUntil) / (kWindowH - kFlatUntil)));
        p.drawLine(0, y, kWindowW - 1, y);
    }
    // A lighter band across the title strip and its light top edge.
    QLinearGradient band(0, 0, 0, kTitleBottom);
    band.setColorAt(0, QColor(255, 255, 255, 22));
    band.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRect(0, 0, kWindowW, kTitleBottom - 8), band);
    p.setPen(QColor(255, 255, 255, 40));
    p.drawLine(8, 1, kWindowW - 9, 1);
    // Accent line along the top of the page area.
    p.fillRect(QRect(kPanelRight, kTitleBottom - 3, kBorderLeft - kPanelRight, 2), kAccent);
    // Edge of the page area.
    p.setPen(QColor(0x0F, 0x16, 0x1B));
    p.drawRect(QRect(kPanelRight - 1, kTitleBottom - 1, kBorderLeft - kPanelRight + 1, kBorderTop - kTitleBottom + 1));
    // The logo beside the caption text.
    DrawIcon(p, QRectF(6, 6, 22, 22));
    // Panel foot: the emblem and the formats read. The picture serves both
    // editions, so it names no output type (the TIFF-only edition writes TIFF alone).
    p.setOpacity(0.85);
    DrawIcon(p, QRectF((kPanelRight - 72) / 2.0, 378, 72, 72));
    p.setOpacity(1);
    p.setFont(UiFont(10, true));
    p.setPen(kAccentLight);
    p.drawText(QRect(0, 456, kPanelRight, 16), Qt::AlignHCenter | Qt::AlignVCenter, "PCL  PXL  PX3  PRN");
    p.setFont(UiFont(9, false));
    p.setPen(kMuted);
    p.drawText(QRect(0, 472, kPanelRight, 16), Qt::AlignHCenter | Qt::AlignVCenter, "print files to images");
    // Outer outline; the window's corners are cut round by its region.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x0B, 0x11, 0x15), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5, 0.5, kWindowW - 1, kWindowH - 1), 7.5, 7.5);
    return img;
}

QImage Cut(const QImage& skin, int x, int y, int w, int h) { return skin.copy(x, y, w, h); }

QImage Tab(const QImage& skin, int tab, bool hover, const QString& label, const QString& badge = {}) {
    QImage img = Cut(skin, kTabX, kTabY[tab], kTabW, kTabH);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF body(1.5, 2.5, kTabW - 3, kTabH - 5);
    if (hover) {
        QLinearGradient fill(body.topLeft(), body.bottomLeft());
        fill.setColorAt(0, kHover.lighter(125));
        fill.setColorAt(1, kHover);
        p.setPen(QPen(kAccent, 1));
        p.setBrush(fill);
        p.drawRoundedRect(body, 6, 6);
    } else {
        p.setPen(QPen(QColor(255, 255, 255, 26), 1));
        p.setBrush(QColor(255, 255, 255, 10));
        p.drawRoundedRect(body, 6, 6);
    }
    const QColor ink = hover ? QColor(Qt::white) : kText;
    DrawGlyph(p, tab, QRectF(12, 9.5, 16, 16), hover ? kAccentLight : kAccent);
    p.setFont(UiFont(12, true));
    p.setPen(ink);
    QRect textRect(36, 0, kTabW - 40, kTabH);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, label);
    if (!badge.isEmpty()) {
        int textWidth = p.fontMetrics().horizontalAdvance(label);
        QRectF pill(36 + textWidth + 6, 11, 30, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(hover ? kAccentLight : kAccent);
        p.drawRoundedRect(pill, 7, 7);
        p.setFont(UiFont(9, true));
        p.setPen(QColor(0x17, 0x21, 0x29));
        p.drawText(pill, Qt::AlignCenter, badge);
    }
    return img;
}

// Minimise (close = false) and close buttons of the title strip.
QImage TitleButton(const QImage& skin, int x, bool close, bool hover) {
    QImage img = Cut(skin, x, 0, 30, 22);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (hover) {
        p.setPen(Qt::NoPen);
        p.setBrush(close ? QColor(0xD2, 0x4B, 0x3E) : QColor(0x3C, 0x50, 0x5D));
        p.drawRoundedRect(QRectF(1, 2, 28, 18), 4, 4);
    }
    p.setPen(QPen(hover ? QColor(Qt::white) : kText, 1.8, Qt::SolidLine, Qt::RoundCap));
    if (close) {
        p.drawLine(QPointF(11, 7), QPointF(19, 15));
        p.drawLine(QPointF(19, 7), QPointF(11, 15));
    } else {
        p.drawLine(QPointF(10, 14), QPointF(20, 14));
    }
    return img;
}

// Marker of the current tab: a white notch opening into the page area. The
// marker's top lies 13 pixels below its tab's top, so the notch points at the
// tab's middle 4 pixels below the marker's top.
QImage Marker(const QImage& skin) {
    QImage img = Cut(skin, kPanelRight - 15, 62, 15, 18);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPolygonF notch;
    notch << QPointF(15, -2) << QPointF(7, 4.5) << QPointF(15, 11);
    p.drawPolygon(notch);
    return img;
}

QImage IconImage(int size) {
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    DrawIcon(p, QRectF(0, 0, size, size));
    return img;
}

// Icons of the convert page's buttons: 148 Add, 151 Remove, 154 Up, 152 Down
// (16 x 16), 150 Convert and 149 Stop (32 x 32).
QImage ButtonIcon(int id) {
    const int size = (id == 149 || id == 150) ? 32 : 16;
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0x3A, 0x8F, 0x3E), red(0xC6, 0x3B, 0x2F), blue(0x2B, 0x6C, 0x9E);
    auto pen = [&](const QColor& c, qreal w) { p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); };
    switch (id) {
    case 148:  // a plus
        pen(green, 3);
        p.drawLine(QPointF(8, 3), QPointF(8, 13));
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case 151:  // a minus
        pen(red, 3);
        p.drawLine(QPointF(3, 8), QPointF(13, 8));
        break;
    case 154:  // an arrow up
    case 152: {  // an arrow down
        p.setPen(Qt::NoPen);
        p.setBrush(blue);
        QPolygonF arrow;
        if (id == 154)
            arrow << QPointF(8, 2) << QPointF(14, 9) << QPointF(10, 9) << QPointF(10, 14) << QPointF(6, 14)
                  << QPointF(6, 9) << QPointF(2, 9);
        else
            arrow << QPointF(8, 14) << QPointF(14, 7) << QPointF(10, 7) << QPointF(10, 2) << QPointF(6, 2)
                  << QPointF(6, 7) << QPointF(2, 7);
        p.drawPolygon(arrow);
        break;
    }
    case 150: {  // a page turning into a picture
        DrawIcon(p, QRectF(0, 0, size, size));
        break;
    }
    case 149:  // a stop sign: a red octagon with a white bar
    default: {
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        QPolygonF octagon;
        for (int i = 0; i < 8; ++i) {
            const qreal a = (22.5 + 45 * i) * 3.14159265358979 / 180;
            octagon << QPointF(16 + 15 * std::cos(a), 16 + 15 * std::sin(a));
        }
        p.drawPolygon(octagon);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(8, 13.5, 16, 5));
        break;
    }
    }
    return img;
}

bool Save(const QImage& img, const QString& folder, const QString& name) {
    if (img.save(folder + "/" + name, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s/%s\n", qPrintable(folder), qPrintable(name));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pixmora_artwork <output-folder>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    const QImage skin = DrawSkin();
    // Bitmap number -> picture; the frame pieces at their places in the window.
    const std::pair<int, QImage> pictures[] = {
        {143, Cut(skin, 0, 0, kWindowW, kTitleBottom)},
        {141, Cut(skin, 0, kTitleBottom, kPanelRight, 288)},
        {140, Cut(skin, 0, 310, kPanelRight, 220)},
        {142, Cut(skin, kBorderLeft, kTitleBottom, 9, 467)},
        {139, Cut(skin, kPanelRight, kBorderTop, 603, 15)},
        {144, TitleButton(skin, 702, false, false)},
        {145, TitleButton(skin, 702, false, true)},
        {134, TitleButton(skin, 732, true, false)},
        {135, TitleButton(skin, 732, true, true)},
        {136, Marker(skin)},
        {176, Tab(skin, 0, false, "Convert")},
        {177, Tab(skin, 0, true, "Convert")},
        {178, Tab(skin, 0, false, "Convert", "TIFF")},
        {179, Tab(skin, 0, true, "Convert", "TIFF")},
        {137, Tab(skin, 1, false, "Monitor")},
        {138, Tab(skin, 1, true, "Monitor")},
        {132, Tab(skin, 2, false, "Preferences")},
        {133, Tab(skin, 2, true, "Preferences")},
        {130, Tab(skin, 3, false, "About")},
        {131, Tab(skin, 3, true, "About")},
    };
    bool ok = true;
    for (const auto& [id, img] : pictures)
        ok = Save(img.convertToFormat(QImage::Format_RGB888), out, QString("bmp%1.png").arg(id)) && ok;
    for (int size : {16, 32, 48, 256}) ok = Save(IconImage(size), out, QString("icon128_%1.png").arg(size)) && ok;
    for (int id : {148, 149, 150, 151, 152, 154}) ok = Save(ButtonIcon(id), out, QString("icon%1.png").arg(id)) && ok;
    return ok ? 0 : 1;
}
