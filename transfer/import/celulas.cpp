#include "transfer/import/celulas.h"

#include <QDateTime>
#include <cmath>

namespace importacao {

QString formataNumero(double valor) {
    if (!std::isfinite(valor)) return QString();
    if (valor == std::floor(valor) && std::fabs(valor) < 1e18)
        return QString::number(static_cast<qint64>(valor));
    const double inteiro = std::fabs(valor) < 1 ? 0 : std::floor(std::log10(std::fabs(valor))) + 1;
    const int casas = std::clamp(15 - int(inteiro), 0, 15);
    QString s = QString::number(valor, 'f', casas);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString formataDataIso(const QString& iso) {
    const QDate d = QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return iso;
    QString s = d.toString(QStringLiteral("dd/MM/yyyy"));
    if (iso.size() >= 19) {
        const QString hora = iso.mid(11, 8);
        if (hora != QLatin1String("00:00:00")) s += QLatin1Char(' ') + hora;
    }
    return s;
}

QString formataDataSerial(double serial) {
    if (!std::isfinite(serial) || serial < -1e6 || serial > 3e6) return formataNumero(serial);
    const double dias = std::floor(serial);
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(dias));
    QString s = d.toString(QStringLiteral("dd/MM/yyyy"));
    const int segundos = int(std::lround((serial - dias) * 86400.0));
    if (segundos > 0 && segundos < 86400)
        s += QLatin1Char(' ') + QTime(0, 0).addSecs(segundos).toString(QStringLiteral("hh:mm:ss"));
    return s;
}

bool formatoDeData(int id, std::u16string_view codigo) {
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    bool aspas = false, colchete = false;
    for (char16_t ch : codigo) {
        if (ch == u'"')
            aspas = !aspas;
        else if (!aspas && ch == u'[')
            colchete = true;
        else if (!aspas && ch == u']')
            colchete = false;
        else if (!aspas && !colchete && (ch == u'd' || ch == u'D' || ch == u'y' || ch == u'Y'))
            return true;
    }
    return false;
}

} // namespace importacao
