// Warning lines built at run time inside a container.
#include "monitor/forms/Flexwarnings.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

namespace {

using namespace monitor::forms;

TEST(Flexwarnings, LinesStackWrapAndAreNumberedOnce)
{
    QWidget window;
    window.resize(400, 300);
    auto* container = new QWidget(&window);
    container->setGeometry(0, 0, 200, 0);
    EXPECT_EQ(AddFlexWarning(nullptr, container, 1, QStringLiteral("x"), -1), -1);
    EXPECT_EQ(AddFlexWarning(&window, nullptr, 1, QStringLiteral("x"), -1), -2);
    EXPECT_EQ(ArrangeFlexWarnings(nullptr), -1);

    const int one = AddFlexWarning(&window, container, 3, QStringLiteral("Package is older than the device"), -1);
    EXPECT_GT(one, 0);
    EXPECT_EQ(AddFlexWarning(&window, container, 3, QStringLiteral("again"), -1), -3);
    EXPECT_EQ(container->findChildren<QFrame*>(QStringLiteral("Type3")).size(), 1);
    auto* warn = container->findChild<QLabel*>(QStringLiteral("Warn3"));
    auto* value = container->findChild<QLabel*>(QStringLiteral("Value3"));
    ASSERT_TRUE(warn && value);
    EXPECT_EQ(warn->text(), QStringLiteral("Warning:"));
    EXPECT_EQ(value->x(), warn->width() + 16);
    EXPECT_EQ(warn->palette().color(QPalette::WindowText), QColor(Qt::red));

    const QString longText = QStringLiteral("A long warning text that cannot fit on one line of a narrow "
                                            "container and so wraps onto several lines of its own.");
    const int two = AddFlexWarning(&window, container, 4, longText, 60);
    auto* line4 = container->findChild<QFrame*>(QStringLiteral("Type4"));
    ASSERT_TRUE(line4);
    EXPECT_EQ(line4->y(), one);
    EXPECT_EQ(two, one + line4->height());
    EXPECT_GT(line4->height(), one); // wrapped
    EXPECT_EQ(container->height(), two);
    EXPECT_FALSE(container->isHidden());

    const int narrowHeight = line4->height();
    container->resize(2000, container->height());
    ArrangeFlexWarnings(container);
    EXPECT_LT(line4->height(), narrowHeight);
}

TEST(Flexwarnings, AnEmptyContainerIsHidden)
{
    QWidget window;
    auto* container = new QWidget(&window);
    container->resize(100, 50);
    EXPECT_EQ(ArrangeFlexWarnings(container), 0);
    EXPECT_TRUE(container->isHidden());
    EXPECT_EQ(container->height(), 0);
}

TEST(Flexwarnings, AContainerThatFillsItsParentGrowsTheFirstFixedAncestor)
{
    QWidget window;
    window.resize(300, 200);
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 300, 100);
    auto* inner = new QWidget(panel);
    inner->setProperty(FillsParentProperty, true);
    inner->setGeometry(0, 0, 300, 100);
    auto* container = new QWidget(inner);
    container->setProperty(FillsParentProperty, true);
    container->setGeometry(0, 0, 300, 0);
    const int total = AddFlexWarning(&window, container, 1, QStringLiteral("Device firmware is too old"), -1);
    ASSERT_GT(total, 0);
    EXPECT_EQ(panel->height(), 100 + total);
    EXPECT_EQ(window.height(), 200);
}

} // namespace
