#pragma once
// Real message boxes in GUI tests, answered from inside their own event loop by a timer that runs
// in it, so that whatever the loop delivers while a box is open happens as it would for a user.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QElapsedTimer>
#include <functional>
#include <vector>

class BoxAnswerer : public QObject {
public:
    struct Box {
        QString text;
        QString caption;
        bool topMost = false;
        Qt::TextFormat format = Qt::AutoText;
    };

    // Answers are used in order, then Ok; each box stays open for holdMs first.
    explicit BoxAnswerer(std::vector<QMessageBox::StandardButton> answers = {}, int holdMs = 0);

    std::vector<Box> boxes;
    QStringList texts;
    // Runs once, inside the next box that appears, before it is answered.
    std::function<void()> whileOpen;
    // Runs inside every box, just before it is answered.
    std::function<void()> beforeAnswer;

private:
    void Poll();

    std::vector<QMessageBox::StandardButton> answers_;
    int holdMs_;
    QTimer timer_;
    QPointer<QMessageBox> current_;
    QElapsedTimer opened_;
};
