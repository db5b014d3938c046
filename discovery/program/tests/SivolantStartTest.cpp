// The tool's start-up: its title, and captions that are each window's own text. A display name of the
// application would be appended to every caption by the window system (X11: "Error — ZanDrolix
// Discovery Tool"); once set, it stays when the application's name changes, while without one the
// display name is only the name.
#include "discovery/program/SivolantStart.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

TEST(SivolantStart, TheTitleIsTheToolsNameAndNoDisplayNameJoinsTheCaptions)
{
    discovery::PrepareToolApplication();
    EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "ZanDrolix Discovery Tool");
    EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), "ZanDrolix Discovery Tool");
    QCoreApplication::setApplicationName(QStringLiteral("renamed"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName().toStdString(), "renamed");
}
