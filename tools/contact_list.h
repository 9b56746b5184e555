#pragma once
// The pure side of the contact picker: the rows it shows for the device's contact records and the
// type-ahead that finds the row whose name is closest to what was typed.

#include "link/wire.h"

#include <QString>

#include <cstdint>
#include <span>
#include <vector>

struct ContactRow {
    QString name;   // leading white space removed
    QString phone;  // white space removed at both ends
    bool flagged = false;
};

std::vector<ContactRow> ContactRows(std::span<const wire::ContactRecord> records);

// Distance of a name from the typed text: for each typed code unit (as a signed 16-bit value) the
// absolute difference from the name's unit at the same place, or its own absolute value where the
// name is shorter. Units of the name beyond the typed text do not count.
int64_t TypeAheadScore(const QString& typed, const QString& name);
// The row with the smallest score (the first of equals); -1 for an empty text or no rows.
int BestTypeAheadRow(const QString& typed, const std::vector<ContactRow>& rows);

// The name of the first contact whose phone is `number` (both without the separators people write
// between digit groups); the number itself when no contact with a name has it.
QString ContactNameOf(const QString& number, const std::vector<ContactRow>& rows);
