#pragma once
// Spreadsheet cell values as the station shows them (Brazilian Portuguese): numbers with a decimal
// comma, no thousands separator and never an exponent (a CPF stored as a number keeps every
// digit), dates as dd/mm/yyyy.

#include <QDate>
#include <QString>
#include <string_view>

namespace importacao {

QString formataNumero(double valor);
// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm:ss" (or with a "T") to dd/mm/yyyy [hh:mm:ss]; a time at
// midnight is left out. Any other text comes back unchanged.
QString formataDataIso(const QString& iso);
// A spreadsheet serial date (days since 30/12/1899, fraction = time of day).
QString formataDataSerial(double serial);
// Days between the 1904 date system's origin and the usual one: a serial of a workbook saved with
// the 1904 system plus this is the usual serial.
constexpr double Dias_1904 = 1462;
// Whether a cell's number format shows a date: a built-in format of dates and times (14-22, 27-36,
// 45-47, 50-58), or a format code with day, month or year letters outside quoted text and
// bracketed sections ([Red], [$-416]). Without Qt: the .xls child process calls it too.
bool formatoDeData(int id, std::u16string_view codigo);

} // namespace importacao
