// The page editor's preview item painted offscreen: what brightness and
// contrast do to the shown pixels (alpha untouched), and when it repaints.
#include "JBrightnessContrast.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int side = 8;

// Counts the scene graph's paints of the item.
class CountingItem : public JBrightnessContrast
{
public:
    void paint(QPainter *painter) override
    {
        ++paints;
        JBrightnessContrast::paint(painter);
    }
    int paints = 0;
};

// An ARGB page: a grey ramp, opaque except for one half-transparent pixel.
QImage page()
{
    QImage image(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgba(16 * x + 8, 16 * y + 8, 200, 255));
    image.setPixel(3, 3, qRgba(100, 150, 200, 0x80));
    return image;
}

// What the item shows, at its own size: its pixels as they are.
QImage shown(JBrightnessContrast &item)
{
    QImage target(side, side, QImage::Format_ARGB32);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    item.paint(&painter);
    return target;
}

class Preview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("page.png"));
        ASSERT_TRUE(page().save(file));
        window.resize(side, side);
        item = std::make_unique<CountingItem>();
        item->setSize(QSizeF(side, side));
        item->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Renders the window now; the item paints only when it asked to.
    int paintsAfterRender()
    {
        window.grabWindow();
        return item->paints;
    }

    QTemporaryDir dir;
    QString file;
    QQuickWindow window;
    // Shown in the window, but not its child object: gone before it.
    std::unique_ptr<CountingItem> item;
};

} // namespace

TEST_F(Preview, BrightnessAndContrastOnTheShownPixels)
{
    EXPECT_FALSE(item->open(QString()));
    EXPECT_TRUE(shown(*item).pixel(0, 0) == 0u) << "nothing to show yet";
    ASSERT_TRUE(item->open(file));
    const QImage original = shown(*item);
    EXPECT_EQ(original.pixel(5, 6), page().pixel(5, 6));

    item->setBrightness(0);
    QImage dark = shown(*item);
    EXPECT_EQ(dark.pixel(5, 6), qRgba(0, 0, 0, 255)) << "brightness 0 is black";
    EXPECT_EQ(qAlpha(dark.pixel(3, 3)), 0x80) << "alpha is no colour";

    item->setBrightness(75);
    EXPECT_EQ(shown(*item).pixel(1, 2), qRgba(24 + 127, 40 + 127, 255, 255));

    item->setBrightness(50);
    const QImage restored = shown(*item);
    EXPECT_EQ(restored.pixel(5, 6), original.pixel(5, 6)) << "50/50 is the page itself";
    EXPECT_EQ(restored, original);

    item->setContrast(0);
    EXPECT_EQ(shown(*item).pixel(7, 7), qRgba(0, 0, 0, 255)) << "contrast 0 flattens to black";
    item->setContrast(50);
    item->setAngle(90);
    EXPECT_EQ(shown(*item).pixel(side - 1 - 6, 5), original.pixel(5, 6)) << "turned a quarter";
}

TEST_F(Preview, ABatchOfChangesRepaintsOnce)
{
    item->open(file);
    const int loaded = paintsAfterRender();
    EXPECT_GE(loaded, 1);
    EXPECT_EQ(paintsAfterRender(), loaded) << "nothing changed";

    item->beginUpdate();
    item->beginUpdate();
    item->setSource(file);
    item->setBrightness(30);
    item->setContrast(70);
    EXPECT_EQ(paintsAfterRender(), loaded) << "held back inside the batch";
    item->endUpdate();
    EXPECT_EQ(paintsAfterRender(), loaded + 1) << "two begins, one end: one repaint";

    item->endUpdate();
    EXPECT_EQ(paintsAfterRender(), loaded + 2) << "an end without a batch repaints too";
    item->setBrightness(50);
    EXPECT_EQ(paintsAfterRender(), loaded + 3) << "outside a batch every change shows";
}

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
