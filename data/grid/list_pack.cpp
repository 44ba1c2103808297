#include "data/grid/list_pack.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QIODevice>
#include <QTime>
#include <cstring>

namespace listpack {
namespace {

// Type bytes of the packed rows.
enum : char {
    kNull = 0,
    kLatin1, // text whose characters all fit in one byte
    kUtf16,  // any other text
    kInt,
    kLongLong,
    kDouble,
    kDate,
    kDateTime,
    kTime,
    kBool,
    kOther // any other value, through QDataStream
};

template <typename T> void put(QByteArray& out, T v) {
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <typename T> T get(const char*& p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

} // namespace

void pack(QByteArray& out, const QVariant& v) {
    if (v.isNull()) {
        out.append(kNull);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString s = v.toString();
        const char16_t* u = reinterpret_cast<const char16_t*>(s.utf16());
        const qsizetype n = s.size();
        bool latin1 = true;
        for (qsizetype i = 0; i < n && latin1; ++i)
            latin1 = u[i] < 0x100;
        out.append(latin1 ? kLatin1 : kUtf16);
        put<quint32>(out, quint32(n));
        if (latin1) {
            const qsizetype at = out.size();
            out.resize(at + n);
            char* d = out.data() + at;
            for (qsizetype i = 0; i < n; ++i)
                d[i] = char(u[i]);
        } else {
            out.append(reinterpret_cast<const char*>(u), n * 2);
        }
        return;
    }
    case QMetaType::Int:
        out.append(kInt);
        put<qint32>(out, v.toInt());
        return;
    case QMetaType::LongLong:
        out.append(kLongLong);
        put<qint64>(out, v.toLongLong());
        return;
    case QMetaType::Double:
        out.append(kDouble);
        put<double>(out, v.toDouble());
        return;
    case QMetaType::QDate:
        out.append(kDate);
        put<qint64>(out, v.toDate().toJulianDay());
        return;
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        out.append(kDateTime);
        put<qint64>(out, dt.date().toJulianDay());
        put<qint32>(out, dt.time().isValid() ? dt.time().msecsSinceStartOfDay() : -1);
        return;
    }
    case QMetaType::QTime:
        out.append(kTime);
        put<qint32>(out, v.toTime().msecsSinceStartOfDay());
        return;
    case QMetaType::Bool:
        out.append(kBool);
        out.append(v.toBool() ? char(1) : char(0));
        return;
    default: {
        QByteArray b;
        {
            QDataStream ds(&b, QIODevice::WriteOnly);
            ds << v;
        }
        out.append(kOther);
        put<quint32>(out, quint32(b.size()));
        out.append(b);
        return;
    }
    }
}

QVariant unpack(const char*& p, bool skip) {
    const char t = *p++;
    switch (t) {
    case kNull:
        return {};
    case kLatin1: {
        const quint32 n = get<quint32>(p);
        const char* d = p;
        p += n;
        return skip ? QVariant() : QVariant(QString::fromLatin1(d, qsizetype(n)));
    }
    case kUtf16: {
        const quint32 n = get<quint32>(p);
        const char* d = p;
        p += qsizetype(n) * 2;
        if (skip) return {};
        QString s(qsizetype(n), Qt::Uninitialized);
        std::memcpy(s.data(), d, qsizetype(n) * 2);
        return s;
    }
    case kInt: {
        const qint32 v = get<qint32>(p);
        return skip ? QVariant() : QVariant(int(v));
    }
    case kLongLong: {
        const qint64 v = get<qint64>(p);
        return skip ? QVariant() : QVariant(qlonglong(v));
    }
    case kDouble: {
        const double v = get<double>(p);
        return skip ? QVariant() : QVariant(v);
    }
    case kDate: {
        const qint64 j = get<qint64>(p);
        return skip ? QVariant() : QVariant(QDate::fromJulianDay(j));
    }
    case kDateTime: {
        const qint64 j = get<qint64>(p);
        const qint32 ms = get<qint32>(p);
        if (skip) return {};
        return QDateTime(QDate::fromJulianDay(j), ms < 0 ? QTime() : QTime::fromMSecsSinceStartOfDay(ms));
    }
    case kTime: {
        const qint32 ms = get<qint32>(p);
        return skip ? QVariant() : QVariant(QTime::fromMSecsSinceStartOfDay(ms));
    }
    case kBool: {
        const char b = *p++;
        return skip ? QVariant() : QVariant(b != 0);
    }
    default: {
        const quint32 n = get<quint32>(p);
        const QByteArray b = skip ? QByteArray() : QByteArray(p, qsizetype(n));
        p += n;
        if (skip) return {};
        QVariant v;
        QDataStream ds(b);
        ds >> v;
        return v;
    }
    }
}

bool abreERepete(db::Query& q, const QHash<QString, QVariant>& parametros, int campos, const QByteArray& lidas,
                 const QVector<qsizetype>& inicios) {
    q.prepare();
    for (auto it = parametros.cbegin(); it != parametros.cend(); ++it)
        if (q.hasParam(it.key())) q.bind(it.key(), it.value());
    q.open();
    if (q.fieldCount() != campos) return false;
    const qsizetype n = inicios.size();
    QByteArray linha;
    for (qsizetype r = 0; r < n; ++r) {
        if (!q.next()) return false;
        linha.clear();
        for (int i = 0; i < campos; ++i)
            pack(linha, q.value(i));
        const qsizetype inicio = inicios[r];
        const qsizetype fim = r + 1 < n ? inicios[r + 1] : lidas.size();
        if (linha.size() != fim - inicio ||
            std::memcmp(linha.constData(), lidas.constData() + inicio, size_t(linha.size())) != 0)
            return false;
    }
    return true;
}

} // namespace listpack
