#pragma once
// A list query: a select whose text is held as numbered lines (some reserved for the search
// conditions and the ordering), bound to a transaction, with the rows read so far kept in
// memory (packed, one block of bytes per list, decoded when asked for) and more read only when
// someone asks for them. Its exact number of rows comes from a count statement, run on the side
// when the list allows it.

#include "data/db.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class ListQuery;
class QEventLoop;

// How a field of a list shows in grids, prints and exports.
struct ListField {
    QString name;          // the column name the select returns (or the computed field's own name)
    QString label;         // display label; the name when empty
    int width = 0;         // width in characters; 0 means the field's own width
    int tag = 0;           // free mark for the screens (column choice, prints)
    bool computed = false; // computed by the program, not read from the select
    bool visible = true;
    // Value of a computed field for a row (rows of the query are at hand through the query).
    std::function<QVariant(const ListQuery&, int row)> compute;
    // Last, so that brace-initialised fields keep their meaning.
    int printWidth = 0; // width in characters on printed lists; 0 when never printed
    // What the list is ordered by for this field (a title click): a search key ("c.nome_busca"), an
    // expression; empty for the field itself.
    QString ordem;
    QString displayLabel() const { return label.isEmpty() ? name : label; }
};

class ListQuery : public QObject {
    Q_OBJECT
public:
    explicit ListQuery(db::Transaction& t, QObject* parent = nullptr);
    ~ListQuery() override;

    db::Transaction& transaction() const { return *m_tra; }
    void setTransaction(db::Transaction& t);

    // The statement, line by line. Changing a line closes the query and unprepares it.
    QStringList lines() const { return m_lines; }
    void setLines(const QStringList& lines);
    QString line(int i) const { return m_lines.value(i); }
    void setLine(int i, const QString& text); // grows the text with empty lines when needed
    QString text() const { return m_lines.join(QLatin1Char('\n')); }

    // Free text that stores the state of a title-click ordering ("NOME desc"); never applied.
    QString filter;

    // Values for :name parameters, bound on every open (and on the count over this list).
    void bind(const QString& name, const QVariant& value);
    const QHash<QString, QVariant>& bindings() const { return m_bindings; }

    // Field definitions; a select column without a definition shows under its own name.
    void setFields(const QVector<ListField>& fields) { m_defs = fields; }
    void addField(const ListField& f) { m_defs.push_back(f); }
    const QVector<ListField>& fieldDefs() const { return m_defs; }
    // The definition of a field by name (case ignored), or null.
    const ListField* fieldDef(const QString& name) const;

    void prepare();
    bool prepared() const;
    // Opens and reads the first row (so that emptiness is known at once).
    void open();
    void close();
    bool isOpen() const { return m_open; }

    // Fields of the open result: the select's columns then the computed fields.
    int fieldCount() const { return int(m_fieldNames.size()); }
    QString fieldName(int i) const { return m_fieldNames.value(i); }
    int fieldIndex(const QString& name) const; // -1 when absent (case ignored)
    bool isComputed(int field) const { return field >= m_selectCount; }

    // Rows read so far from the top; more are read by fetch().
    int fetchedCount() const { return int(m_rowStart.size()); }
    bool allFetched() const { return !m_open || m_cursorDone; }
    // Reads up to n more rows; returns how many came. A database error while reading is thrown
    // (after the rows read before it are kept and announced); the list then reads no more.
    int fetch(int n);
    // Reads every remaining row in large batches, announced once at the end.
    void fetchAll();
    // Forgets the rows read so far, the cursor staying where it is: the rows read next are numbered
    // from 0 (a stream's batches; a list a view shows never does this).
    void forgetRows();
    // The message of the error that stopped the reading, empty when none.
    QString fetchError() const { return m_fetchError; }

    // ---- the number of rows ----
    // The line that holds the ordering (left out of the count); -1: a last line "order by ...".
    void setOrderLine(int line) { m_orderLine = line; }
    int orderLine() const { return m_orderLine; }
    // The list's transaction holds no changes of its own, so the count may run on an attachment
    // of its own without holding the window (the pages' lists). Off by default: counted on the
    // list's own transaction.
    void setCountApart(bool on) { m_countApart = on; }
    bool countApart() const { return m_countApart; }
    // The exact number of rows when known (read to the end, or counted), else -1.
    int knownCount() const;
    // Starts finding the exact number: countReady comes when it is known (at once when it is).
    void requestCount();
    // The exact number now, waiting for it when needed (counted on the list's transaction; when
    // the count statement fails, by reading to the end).
    int exactCount();
    // The statement that counts this list's rows.
    QString countStatement() const;
    // Total of rows read from the database since this object was made (for measurements).
    qint64 rowsReadTotal() const { return m_readTotal; }

    // ---- every row ----
    // The statement's lines with its ordering by one text column served by a sort of the matches
    // rather than a walk along the column's index (a random page read per row): the same rows in
    // the same order, ties broken as the index breaks them, and far quicker for a whole long list.
    // Empty when the ordering is not of that kind (or no row read yet tells the column's type).
    QStringList sortedLines() const;
    // The record number of a row of the table with the alias prefix `prefixo` ("c."), by which an
    // index gives rows of equal values: an ordering that sorts breaks ties with it to give them as
    // the index does.
    static QString registro(const QString& prefixo);
    // Row r's values as read, packed, to compare two readings of one list byte for byte; empty
    // past the rows read.
    QByteArray packedRow(int r) const;

    // ---- the end first ----
    // Ctrl+End on a long list reads its last rows by walking its ordering backwards, without the
    // rows before them: the list then has its whole number of rows, those between the rows read
    // from the top and the end rows still unread (their values are null until read).
    // Reads the end rows; false when this list cannot (no ordering by one text column that an index
    // walks backwards, a short rest, no count): reading to the end is then the way. Waits for the
    // count, painting, when it is still on its way.
    bool readEnd();
    bool endReadFirst() const { return m_fimPrimeiro; }
    // Rows a view shows: with the end read first the whole number, else the rows read so far.
    int extent() const;
    // The first of the end rows (the extent when there are none).
    int endRowsFrom() const { return m_fimPrimeiro ? extent() - int(m_tailStart.size()) : fetchedCount(); }
    // Whether every row in [from, to] has its values at hand.
    bool hasRows(int from, int to) const;
    // Makes rows [from, to] readable: read on from the top or back from the end when either is
    // near, else by reading the whole list. Read errors are thrown.
    void ensureRows(int from, int to);
    // With the end read first, the row among the last `within` whose field equals the value becomes
    // current (reading back as needed); false when none does.
    bool locateAtEnd(const QString& field, const QVariant& v, int within);

    // ---- rows of the program's own ----
    // Rows a window holds and has not stored (an editor's telephones before the contact is saved):
    // from the next open() on, the list shows these instead of running the statement, ordered as
    // the ordering line says ("order by [alias.]field [asc|desc]"; equal values and no ordering
    // keep the order given). An empty list of fields goes back to the statement.
    void setOwnRows(const QStringList& fields, const QVector<QVector<QVariant>>& rows);
    bool hasOwnRows() const { return !m_ownFields.isEmpty(); }

    bool isEmpty() const { return m_rowStart.isEmpty(); }
    QVariant value(int row, int field) const;
    QVariant value(int row, const QString& field) const;

    // The current row (-1 when closed or empty).
    int currentRow() const { return m_current; }
    // Moves to row `row`, reading rows as needed, clamped to the first and last rows.
    void setCurrentRow(int row);
    QVariant currentValue(const QString& field) const { return value(m_current, field); }
    void first() { setCurrentRow(0); }
    void last();
    // Moves to the first row whose field equals the value (as text); false when none.
    bool locate(const QString& field, const QVariant& v);
    // The first row at or after `from` (up to `to`, exclusive, or the end when -1) whose field
    // starts with `prefix`, case and accents ignored; -1 when none.
    int findPrefix(int field, const QString& prefix, int from, int to = -1);

signals:
    // The exact number of rows of the open result is known.
    void countReady(int count);
    void opened();
    void closed();
    void rowsFetched(int firstRow, int lastRow);
    // End rows were read (the extent may have changed with the first of them).
    void endRowsRead();
    void currentRowChanged(int row);

private:
    void resetStatement();
    void appendRow();
    int readRows(int n, const db::Query::Executor& executor);
    // Reads on for a search past the rows read so far; returns the rows read by then.
    int readOn();
    // Whether the row's values are at hand, reading on from the top as needed; false past the end.
    bool reachRow(int row);
    static constexpr int kReadOnInSteps = 4096;
    // Marks the list as opening (its statement busy on another thread) for a scope.
    struct AbrindoGuarda {
        explicit AbrindoGuarda(ListQuery& q) : q(q) { q.m_abrindo = true; }
        ~AbrindoGuarda() { q.m_abrindo = false; }
        ListQuery& q;
    };
    void readRestSorted();
    // The ordering of a list ordered by one column ("order by c.nome desc"): its line, the column
    // as written, the alias part ("c."), the direction and the field; line -1 when it is not so.
    struct Ordenacao {
        int linha = -1;
        QString coluna, prefixo, sentido;
        int campo = -1;
    };
    Ordenacao ordenacao() const;
    QString sortedStatement() const { return sortedLines().join(QLatin1Char('\n')); }
    QString reversedStatement();
    bool binaryCollation(const Ordenacao& o);
    // Reads at least n more end rows (whole runs of equal values); false when none came.
    bool readTail(int n);
    void dropTail();
    bool readRestApart();
    void dropCount();
    void setCount(int n);
    QVariant decode(int row, int field) const;
    void openOwnRows();
    QStringList m_ownFields;
    QVector<QVector<QVariant>> m_ownRows;
    db::Transaction* m_tra;
    std::unique_ptr<db::Query> m_q;
    QStringList m_lines;
    QHash<QString, QVariant> m_bindings;
    QVector<ListField> m_defs;
    QStringList m_fieldNames;
    int m_selectCount = 0;
    QVector<int> m_computedDefs; // index into m_defs per computed field
    // Rows packed one after another: per field a type byte and its bytes.
    QByteArray m_data;
    QVector<qsizetype> m_rowStart;
    // The end rows, packed like the others but last row first, as the backward walk gives them.
    bool m_fimPrimeiro = false;
    std::unique_ptr<db::Query> m_rev;
    int m_revCampo = -1; // the ordered field, whose runs of equal values the backward walk keeps whole
    bool m_revFim = false;
    QByteArray m_tailData;
    QVector<qsizetype> m_tailStart;
    // The row the backward walk read past the last run it kept: the first of the next run.
    struct LinhaFim {
        QString chave; // right-trimmed; null for a null value
        qint64 registro = 0;
        QByteArray dados;
    };
    std::unique_ptr<LinhaFim> m_pendente;
    QString m_fetchError;
    int m_orderLine = -1;
    bool m_countApart = false;
    bool m_reachedEnd = false; // the cursor said it had no more rows (not cut short)
    bool m_batching = false;   // inside fetchAll: rows announced once at its end
    int m_count = -1;
    quint64 m_countJob = 0;
    bool m_open = false;
    bool m_cursorDone = true;
    int m_current = -1;
    qint64 m_readTotal = 0;
    bool m_abrindo = false;     // the statement is busy on another thread
    bool m_fecharDepois = false; // closed meanwhile: closes when it comes back
    QObject* m_leitura = nullptr;     // the reading of the rest apart, while it runs
    QEventLoop* m_espera = nullptr; // the wait for it
};
