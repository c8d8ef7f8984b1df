// Draws the tool-bar pictures of the record editors into bmp/ (run by
// hand: `veldrix_icons bmp`); the PNG files are kept in the repository.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace {

// Every picture is SIZE pixels square.
const int SIZE = 22;

void save(const QString& dir, const char* name, const std::function<void(QPainter&)>& draw)
{
    // A transparent ARGB canvas keeps unpainted pixels see-through behind the tool-bar button.
    QImage image(SIZE, SIZE, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // Painting is ended before saving so the image holds every stroke. The file format follows the
    // name's extension.
    p.end();
    image.save(dir + QLatin1Char('/') + QLatin1String(name));
}

void folder(QPainter& p, bool open)
{
    // Edges lie on half-pixel coordinates so 1-pixel pens fall on pixel centres and stay sharp
    // under antialiasing.
    p.setPen(QPen(QColor(120, 90, 20), 1));
    p.setBrush(QColor(240, 200, 90));
    p.drawRect(QRectF(2.5, 6.5, 16, 12));
    // The small rectangle above the body is the folder's tab.
    p.drawRect(QRectF(2.5, 4.5, 7, 3));
    if (open) {
        // The open flap is a lighter parallelogram over the lower part, slanting from right at the
        // top to left at the bottom.
        QPainterPath flap;
        flap.moveTo(5.5, 10.5);
        flap.lineTo(20.5, 10.5);
        flap.lineTo(17.5, 18.5);
        flap.lineTo(2.5, 18.5);
        flap.closeSubpath();
        p.setBrush(QColor(250, 225, 130));
        p.drawPath(flap);
    }
}

void disk(QPainter& p, const QColor& body)
{
    p.setPen(QPen(QColor(30, 40, 80), 1));
    p.setBrush(body);
    // A rounded body, with a white label at the top and a dark shutter at the bottom.
    p.drawRoundedRect(QRectF(3.5, 3.5, 15, 15), 1.5, 1.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 3.5, 9, 6));
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(QRectF(7.5, 13.5, 7, 5));
}

void arrow(QPainter& p, bool left)
{
    QPainterPath path;
    // s mirrors the shape about x = c = 11. Pointing right (s = 1), the triangles start at x = 5
    // and 11 with tips at 11 and 17. Pointing left, they start at 17 and 11 with tips at 11 and 5.
    const qreal s = left ? -1 : 1;
    const qreal c = 11;
    for (int k = 0; k < 2; ++k) {
        const qreal x0 = c + s * (-6 + 6 * k);
        path.moveTo(x0, 5);
        path.lineTo(x0 + s * 6, 11);
        path.lineTo(x0, 17);
        path.closeSubpath();
    }
    p.setPen(QPen(QColor(20, 60, 20), 1));
    p.setBrush(QColor(60, 160, 60));
    p.drawPath(path);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // The first argument names the output directory, "bmp" by default. mkpath also creates missing
    // parents.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bmp");
    QDir().mkpath(dir);

    save(dir, "fileopen.png", [](QPainter& p) { folder(p, true); });
    save(dir, "filesave.png", [](QPainter& p) { disk(p, QColor(70, 100, 200)); });
    save(dir, "filesaveas.png", [](QPainter& p) {
        // A list with a pointer: pick a name.
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 2.5, 15, 17));
        p.setPen(QPen(QColor(40, 80, 160), 2));
        // Three lines, at y = 6, 11 and 16.
        for (int y = 6; y <= 16; y += 5)
            p.drawLine(QPointF(6, y), QPointF(16, y));
    });
    save(dir, "reccalc.png", [](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.setBrush(QColor(200, 200, 210));
        p.drawRoundedRect(QRectF(4.5, 2.5, 13, 17), 1.5, 1.5);
        p.setBrush(QColor(150, 220, 150));
        p.drawRect(QRectF(6.5, 4.5, 9, 4));
        p.setBrush(QColor(80, 80, 90));
        // A 3 by 3 grid of 2-pixel keys on a 3-pixel pitch below the green display.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                p.drawRect(QRectF(6.5 + 3 * c, 10.5 + 3 * r, 2, 2));
    });
    save(dir, "arrow_left2.png", [](QPainter& p) { arrow(p, true); });
    save(dir, "arrow_right2.png", [](QPainter& p) { arrow(p, false); });
    save(dir, "help.png", [](QPainter& p) {
        p.setPen(QPen(QColor(20, 50, 120), 1));
        p.setBrush(QColor(70, 120, 220));
        p.drawEllipse(QRectF(2.5, 2.5, 17, 17));
        QFont f = p.font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        // The "?" is centred in the 18-pixel square that covers the circle.
        p.drawText(QRectF(2, 2, 18, 18), Qt::AlignCenter, QStringLiteral("?"));
    });
    save(dir, "iconclose.png", [](QPainter& p) {
        // Erase: a red cross over a field.
        p.setPen(QPen(QColor(80, 80, 80), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5, 6.5, 17, 9));
        // Round caps keep the 2.5-pixel cross ends soft.
        p.setPen(QPen(QColor(200, 30, 30), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6, 5), QPointF(16, 17));
        p.drawLine(QPointF(16, 5), QPointF(6, 17));
    });
    return 0;
}
