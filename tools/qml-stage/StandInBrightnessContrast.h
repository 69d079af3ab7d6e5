#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// Stands in for the page editor's preview item: it keeps the values the
// screens set and shows the opened picture unchanged.
class StandInBrightnessContrast : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(double brightness MEMBER m_brightness NOTIFY brightnessChanged)
    Q_PROPERTY(double contrast MEMBER m_contrast NOTIFY contrastChanged)
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(double angle MEMBER m_angle NOTIFY angleChanged)
    // Of the stand-in: the file last opened, and the repaints asked for.
    Q_PROPERTY(QString openedPath READ openedPath)
    Q_PROPERTY(int repaints READ repaints)

public:
    explicit StandInBrightnessContrast(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    QString openedPath() const { return m_openedPath; }
    int repaints() const { return m_repaints; }
    void setSource(const QString &source);
    void paint(QPainter *painter) override;

    Q_INVOKABLE void beginUpdate() { m_batch = 1; }
    Q_INVOKABLE void endUpdate();

public slots:
    bool open(const QString &path);
    void save(const QString &dest) { Q_UNUSED(dest) }
    void updateAngle(double angle) { Q_UNUSED(angle) }
    void updateContrastBrightnessChanged(double contrast, double brightness);

signals:
    void brightnessChanged(double brightness);
    void contrastChanged(double contrast);
    void sourceChanged(const QString &source);
    void angleChanged(double angle);

private:
    QImage m_image;
    QString m_source;
    QString m_openedPath;
    double m_brightness = 50.0;
    double m_contrast = 50.0;
    double m_angle = 0.0;
    int m_batch = 0;
    int m_repaints = 0;

    void repaint();
};
