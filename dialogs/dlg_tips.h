#pragma once
// Tips: one picture at a time from the tips folder of the current language (English when that
// language has none), stepped forwards and backwards, with the choice of showing tips at start.
// The folder's TipSet.dat says how many tips there are and which comes next; closing writes the
// tip after the one shown back into it.

#include "platform/image.h"

#include <QDialog>
#include <QFrame>

class QCheckBox;
class QPushButton;

// The frame the tip picture is drawn into, one pixel in from its edge.
class CTipPicture : public QFrame {
    Q_OBJECT
public:
    explicit CTipPicture(QWidget* parent = nullptr);
    void SetPicture(Image24 picture);
    const Image24& Picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Image24 picture_;
};

class CDlgTips : public QDialog {
    Q_OBJECT
public:
    explicit CDlgTips(QWidget* parent = nullptr);
    // Writes the next tip's number back (when a valid counter was read).
    ~CDlgTips() override;

    // Shows the dialog modally; returns at once, without showing anything, when there is no tips
    // file, its counter is invalid or the first picture is missing (the last with a message).
    int Run();

    // TipSet.dat of the current language, or of English; empty when neither exists.
    static QString FindTipsFile();

    QString TipsFile() const { return tipsFile_; }
    int Max() const { return max_; }
    int Current() const { return current_; }
    CTipPicture* PictureFrame() const { return picture_; }
    QCheckBox* ShowOnStart() const { return showOnStart_; }
    QPushButton* NextButton() const { return next_; }
    QPushButton* PreviousButton() const { return previous_; }

private:
    QString PicturePath() const;
    // Loads the current tip; false (after the message) when its file is missing.
    bool ShowTip();

    QString tipsFile_;
    int max_ = -1;
    int current_ = -1;
    bool valid_ = false;  // a counter worth writing back
    bool ready_ = false;  // the first picture was found
    CTipPicture* picture_;
    QCheckBox* showOnStart_;
    QPushButton* previous_;
    QPushButton* next_;
};
