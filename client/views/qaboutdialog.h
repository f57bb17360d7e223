#pragma once

#include <QtWidgets/QDialog>

class KivInterface;
class QLabel;

// The "About..." box: the dealer's long name, about text and address in three
// centred lines above the dealer logo. Run modally with exec(). GUI thread
// only.
class QAboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QAboutDialog(KivInterface *application, QWidget *parent = nullptr);

    QLabel *infoLabel() const { return m_infoLabel; }
    QLabel *pixmapLabel() const { return m_pixmapLabel; }

private:
    QLabel *m_infoLabel;
    QLabel *m_pixmapLabel;
};
