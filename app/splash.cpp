/*
 * A fixed-size frameless splash window, centred on the primary screen's available area when one
 * exists and drawn entirely in paintEvent.
 */
#include "app/splash.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

Tt_flash::Tt_flash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("t_flash"));
    setFixedSize(492, 260);
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void Tt_flash::paintEvent(QPaintEvent *)
{
    // The picture: a blue gradient with the product name.
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x1E, 0x6F, 0xD9));
    g.setColorAt(1, QColor(0x87, 0xCE, 0xEB));
    p.fillRect(rect(), g);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPointSize(24);
    f.setBold(true);
    p.setFont(f);
    // Without its bottom 40 pixels the title box centres the name 20 pixels above the middle; the
    // version line, without the top 80, centres 40 below it.
    p.drawText(rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("Merovan进销存"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(rect().adjusted(0, 80, 0, 0), Qt::AlignCenter, QStringLiteral("进销存财务一体化系统  Ver 2.7.0"));
    p.setPen(QColor(255, 255, 255, 160));
    // Shrunk by one pixel so that the outline's right and bottom edges stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
