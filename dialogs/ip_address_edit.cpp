/*
 * Builds an IPv4 entry out of four validated fields separated by dot labels. A text-edited signal
 * and an event filter on each field move the focus between fields, and each move selects the whole
 * target field. Address packs the fields into one 32-bit value with the first field in the top
 * byte, and SetAddress unpacks a value the same way.
 */
#include "dialogs/ip_address_edit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

IpAddressEdit::IpAddressEdit(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setValidator(new QIntValidator(0, 255, field));
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        // Each field is as wide as four zeros plus a margin.
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
        field->installEventFilter(this);
        fields_.at(static_cast<size_t>(i)) = field;
        layout->addWidget(field);
        if (i < 3) {
            layout->addWidget(new QLabel(QStringLiteral("."), this));
            // The handler listens to textEdited only, so text set by SetAddress does not move the
            // focus. The last field has no next field and gets no handler.
            connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
                if (text.size() == 3) {
                    FocusField(i + 1);
                }
            });
        }
    }
    layout->addStretch();
    setFocusProxy(fields_[0]);
}

bool IpAddressEdit::IsValid() const
{
    for (const QLineEdit* field : fields_) {
        bool number = false;
        // An empty field fails the conversion, so a blank field makes the address invalid.
        const uint value = field->text().toUInt(&number);
        if (!number || value > 255) {
            return false;
        }
    }
    return true;
}

uint32_t IpAddressEdit::Address() const
{
    uint32_t address = 0;
    for (const QLineEdit* field : fields_) {
        // Each step shifts the earlier fields up: 192, 168, 1, 20 gives 0xC0A80114. A field that
        // is not a number counts as 0, and the mask keeps a value such as 300 from spilling into
        // the next byte.
        address = (address << 8) | (field->text().toUInt() & 0xFF);
    }
    return address;
}

void IpAddressEdit::SetAddress(uint32_t address)
{
    for (int i = 0; i < 4; ++i) {
        fields_.at(static_cast<size_t>(i))->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
    }
}

void IpAddressEdit::Clear()
{
    for (QLineEdit* field : fields_) {
        field->clear();
    }
}

void IpAddressEdit::FocusField(int index)
{
    // Indexes outside 0 to 3 are ignored, so moving past the last field or before the first does
    // nothing.
    if (index >= 0 && index < 4) {
        QLineEdit* field = fields_.at(static_cast<size_t>(index));
        field->setFocus();
        field->selectAll();
    }
}

bool IpAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        for (int i = 0; i < 4; ++i) {
            if (watched != fields_.at(static_cast<size_t>(i))) {
                continue;
            }
            const QLineEdit* field = fields_.at(static_cast<size_t>(i));
            // The key is consumed, so the dot never reaches the field. An empty field does not
            // advance.
            if ((key->key() == Qt::Key_Period || key->key() == Qt::Key_Space) && !field->text().isEmpty()) {
                FocusField(i + 1);
                return true;
            }
            // Backspace is taken over only in an empty field. In the first field the key is still
            // consumed, and the focus stays where it is.
            if (key->key() == Qt::Key_Backspace && field->text().isEmpty()) {
                FocusField(i - 1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
