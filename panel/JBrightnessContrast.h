#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// The page editor's preview: a scanned page scaled into the item with the
// brightness, contrast and turn the user is trying, before the edit is saved.
// It maps the picture through the same table as the saved edit, so what the
// user sees is what the file gets. The screens bracket a group of changes
// with beginUpdate/endUpdate so that loading a page repaints once.
//
// GUI thread only (QML and the scene graph's paint of a painted item).
class JBrightnessContrast : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
    Q_PROPERTY(double contrast READ contrast WRITE setContrast NOTIFY contrastChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double angle READ angle WRITE setAngle NOTIFY angleChanged)

public:
    explicit JBrightnessContrast(QQuickItem *parent = nullptr);
    ~JBrightnessContrast() override;

    // 0 to 100 each, 50 leaving the picture as it is. A write is applied
    // even when the value is unchanged.
    double brightness() const { return m_brightness; }
    void setBrightness(double brightness);
    double contrast() const { return m_contrast; }
    void setContrast(double contrast);
    // The last turn given, in degrees; each write turns the picture again.
    double angle() const { return m_angle; }
    void setAngle(double angle);
    // Opens the path (no signal follows).
    QString source() const { return m_source; }
    void setSource(const QString &source);

    void paint(QPainter *painter) override;

    // Holds repaints back until the matching endUpdate; a second begin
    // before that end changes nothing.
    Q_INVOKABLE void beginUpdate();
    // Closes the batch and repaints (also when none was open).
    Q_INVOKABLE void endUpdate();

public slots:
    // False for an empty path. Otherwise the picture is loaded (the item
    // stays empty when it cannot be read), edited with the current values
    // and shown: true.
    bool open(const QString &strPath);
    // Writes the shown picture as JPEG to `dest` + "_" + the local time; an
    // empty `dest` names the working folder.
    void save(const QString &dest);
    // Turns both the loaded and the shown picture by `angle` degrees about
    // the origin; turns add up.
    void updateAngle(double angle);
    // The shown picture becomes the loaded one with these values.
    void updateContrastBrightnessChanged(double contrast, double brightness);

signals:
    void brightnessChanged(double brightness);
    void contrastChanged(double contrast);
    void sourceChanged(QString source);
    void angleChanged(double angle);

private:
    // A repaint, unless a batch is open.
    void repaint();

    int m_batch = 0;
    double m_brightness = 50.0;
    double m_contrast = 50.0;
    double m_angle = 0.0;
    QImage m_image; // shown
    QImage m_original; // as loaded, turns applied
    QString m_source;
};
