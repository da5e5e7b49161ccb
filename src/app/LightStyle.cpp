/*
 * Sets the application's widget style and colours, and loads Qt's Polish translation; both
 * functions work on the application object passed in.
 */
#include "app/LightStyle.h"

#include <QApplication>
#include <QPalette>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

namespace orvek {

void ApplyLightStyle(QApplication &app)
{
    // create() gives null when the style is not available; the current style then stays and just
    // the palette changes.
    if (QStyle *style = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(style);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(243, 245, 248));
    palette.setColor(QPalette::WindowText, QColor(30, 30, 30));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(236, 240, 245));
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Text, QColor(30, 30, 30));
    palette.setColor(QPalette::Button, QColor(233, 236, 241));
    palette.setColor(QPalette::ButtonText, QColor(30, 30, 30));
    palette.setColor(QPalette::Highlight, QColor(58, 132, 196));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // The calls without a group set the colour for all groups, so these greys must come after them
    // or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 150));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(150, 150, 150));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(150, 150, 150));
    app.setPalette(palette);
}

void InstallPolishQtTexts(QApplication &app)
{
    // installTranslator() does not take ownership, so the parent keeps the translator alive as
    // long as the application. If the load fails, Qt's texts stay as they were.
    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace orvek
