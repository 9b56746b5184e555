/*
 * Answers real modal message boxes in GUI tests. A 20 ms timer runs inside each box's own event
 * loop, finds the active modal message box, records it and runs the hooks. Each box is held open
 * for holdMs, then the box's button for the next queued answer is clicked.
 */
#include "support/box_answerer.h"

#include <QAbstractButton>
#include <QApplication>

BoxAnswerer::BoxAnswerer(std::vector<QMessageBox::StandardButton> answers, int holdMs)
    : answers_(std::move(answers)), holdMs_(holdMs)
{
    // The timer also fires inside nested modal event loops, which is what lets Poll reach a box
    // while its exec() is running.
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start(20);
}

void BoxAnswerer::Poll()
{
    // Any active modal widget that is not a QMessageBox casts to null and is left alone.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible())
        return;
    // A box counts as new only when it differs from the last one seen, so each box is recorded and
    // whileOpen runs once, however many ticks it stays open.
    if (box != current_) {
        current_ = box;
        opened_.start();
        boxes.push_back({box->text(), box->windowTitle(),
                         box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), box->textFormat()});
        texts << box->text();
        if (whileOpen) {
            // The hook is moved out and cleared before it runs, so a box it opens itself cannot
            // run it again.
            const auto run = std::move(whileOpen);
            whileOpen = nullptr;
            run();
        }
    }
    if (opened_.elapsed() < holdMs_)
        return;
    if (beforeAnswer)
        beforeAnswer();
    // Each answer is consumed as one box is answered; once the list is empty, every later box gets
    // Ok.
    const QMessageBox::StandardButton answer = answers_.empty() ? QMessageBox::Ok : answers_.front();
    if (!answers_.empty())
        answers_.erase(answers_.begin());
    if (QAbstractButton* button = box->button(answer))
        button->click();
}
