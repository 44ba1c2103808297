#include "data/grid/lista_util.h"

#include "data/grid/search_animation.h"
#include "data/grid/tag.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

bool exactly(const QObject* o, const char* cls) {
    return o && qstrcmp(o->metaObject()->className(), cls) == 0;
}

// Rows read by a search without a grid before it returns (with a grid: what it shows). A list
// that ends within them needs no count statement.
constexpr int kPrimeiraLeitura = 100;
// A row this near the end of a list, and this far from its top, is looked for again from the end of
// the new list: reading down to it would read the whole list.
constexpr int kProcuraNoFim = 1000;
constexpr int kLongeDoTopo = 2000;

// Opens, and once more when the first open fails.
void abreComRetentativa(ListQuery& qy) {
    try {
        qy.prepare();
    } catch (const db::Error&) {
        // The open below reports the problem.
    }
    try {
        qy.open();
    } catch (const db::Error&) {
        qy.open();
    }
}

int helpContext(const QObject* o) {
    return o->property("HelpContext").toInt();
}

// White with a thin grey border, painted by itself: a style sheet would send every search's
// paint of the panel through the style sheet machinery.
class PainelAnimacao : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.setPen(Qt::gray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

ListaUtil::ListaUtil() = default;

ListaUtil::~ListaUtil() {
    for (const QPointer<QFrame>& p : m_paineis)
        delete p.data();
}

QString ListaUtil::Texto_Sem_Resultados() {
    return QStringLiteral(" A pesquisa foi concluída; não há resultados a serem exibidos.");
}

namespace {
// A shown sibling stacked above `w` (later among the parent's children) that overlaps it.
bool cobertoPorIrmao(QWidget* w) {
    QWidget* pai = w->parentWidget();
    if (!pai) return false;
    const QObjectList& irmaos = pai->children();
    for (qsizetype i = irmaos.indexOf(w) + 1; i < irmaos.size(); ++i) {
        auto* irmao = qobject_cast<QWidget*>(irmaos[i]);
        if (irmao && !irmao->isWindow() && irmao->isVisible() && irmao->geometry().intersects(w->geometry()))
            return true;
    }
    return false;
}
} // namespace

QGroupBox* ListaUtil::grupoDoGrid(DbGrid* grid) {
    if (!grid || !exactly(grid->parentWidget(), "QGroupBox")) return nullptr;
    return static_cast<QGroupBox*>(grid->parentWidget());
}

int ListaUtil::SQL_Open_Qy_Lista(const QString& chave, const QStringList& condicoes, const QString& ordem,
                                 ListQuery& qy, const QList<int>& linhasCondicao, int linhaOrdem,
                                 DbGrid* grid, QLabel* total, QPlainTextEdit* texto) {
    // A grid not yet bound shows this list.
    if (grid && !grid->query()) grid->setQuery(&qy);
    // 1. The caller's ordering applies again; a title-click ordering is forgotten.
    qy.filter.clear();
    if (grid)
        for (int c = 0; c < grid->columnCountBound(); ++c)
            grid->column(c).sortMark.clear();
    // 2-4. Feedback while the search runs; the grid stays still meanwhile.
    if (total) total->setText(QStringLiteral("..."));
    QGroupBox* gb = grupoDoGrid(grid);
    // A search that fails leaves no panel turning over the grid (its error goes to the caller).
    struct PainelDeFalha {
        ListaUtil* util;
        QGroupBox* gb;
        DbGrid* grid;
        int excecoes = std::uncaught_exceptions();
        ~PainelDeFalha() {
            if (std::uncaught_exceptions() <= excecoes) return;
            if (gb) util->escondeAnimacao(gb);
            if (grid && !grid->linkActive()) grid->setLinkActive(false); // no blank rows left
        }
    } painelDeFalha{this, gb, grid};
    if (gb && qy.countApart() && helpContext(gb) > 0) {
        // This list opens on the worker, whose wait turns the event loop after a moment: the panel
        // shows then, covering the closed grid. A quick search never shows it, and so paints its
        // new rows once instead of the panel and then everything the panel covered.
        mostraAnimacaoAdiada(gb);
        Grid_Upgrade(grid);
        grid->setLinkActive(false, true);
    } else {
        if (gb) Mostra_Animacao_Pesquisa(true, gb);
        Abre_Fecha_Grid(false, grid);
    }

    // 5. "c.cod_contato" names the field "cod_contato".
    const int dot = chave.indexOf(QLatin1Char('.'));
    const QString campo = dot >= 0 ? chave.mid(dot + 1) : chave;

    // 6. The row the user stands on.
    qint64 chaveLembrada = -1;
    int linhaLembrada = 0;
    // A row among the last of a long list (after Ctrl+End) is looked for from the new list's end.
    bool lembradaNoFim = false;
    try {
        if (qy.isOpen() && !qy.isEmpty()) {
            bool ok = false;
            const QVariant v = qy.currentValue(campo);
            chaveLembrada = v.isNull() ? -1 : v.toLongLong(&ok);
            if (!ok) chaveLembrada = -1;
            linhaLembrada = qMax(0, qy.currentRow());
            const int total = qy.knownCount();
            lembradaNoFim = total >= 0 && total - linhaLembrada <= kProcuraNoFim && linhaLembrada >= kLongeDoTopo;
        }
    } catch (const db::Error&) {
        chaveLembrada = -1;
        linhaLembrada = 0;
    }

    const int n = int(qMin(condicoes.size(), linhasCondicao.size()));
    // 7. Is that row still in the new result?
    bool achou = false;
    if (chaveLembrada != -1) {
        try {
            // Nobody follows the probe: its result is not the list's.
            const QSignalBlocker quieto(&qy);
            qy.close();
            for (int i = 0; i < n; ++i)
                qy.setLine(linhasCondicao[i], condicoes[i] + QStringLiteral(" and ") + chave +
                                                  QLatin1Char('=') + QString::number(chaveLembrada));
            if (linhaOrdem >= 0) qy.setLine(linhaOrdem, QString());
            abreComRetentativa(qy);
            achou = !qy.isEmpty();
        } catch (const db::Error&) {
            achou = false;
        }
    }

    // 8. The list itself; a second failure goes to the caller.
    qy.close();
    for (int i = 0; i < n; ++i)
        qy.setLine(linhasCondicao[i], condicoes[i]);
    if (linhaOrdem >= 0) qy.setLine(linhaOrdem, ordem);
    abreComRetentativa(qy);

    // 9. Back to the user's row, or to the same row number.
    if (!qy.isEmpty()) {
        const bool voltou = chaveLembrada != -1 && achou &&
                            ((lembradaNoFim && qy.readEnd() && qy.locateAtEnd(campo, chaveLembrada, kProcuraNoFim)) ||
                             qy.locate(campo, chaveLembrada));
        // The same row number otherwise; near the end of a long list, from its end.
        if (!voltou && lembradaNoFim) qy.readEnd();
        if (!voltou) qy.setCurrentRow(linhaLembrada);
    }

    // 10. The first rows at once; when they already reach the end of the result they are the
    // count. Otherwise the exact count comes from a count statement: on the side when the list
    // allows it and a label waits for it (the label shows "..." meanwhile), else here and now.
    qy.setOrderLine(linhaOrdem);
    int contagem = qy.isEmpty() ? 0 : -1;
    if (!qy.isEmpty()) {
        const int posicao = qy.currentRow();
        // The grid shows its rows first (and reads what its screen needs); a read error here is
        // the search's failure, like a failed open: it goes to the caller.
        if (grid) {
            // The rows of its first screen, the partly shown last one included, are read before the
            // grid shows them: it lays out and paints once, and asks for no more.
            const int tela = grid->firstScreenRows();
            if (qy.fetchedCount() < tela) qy.fetch(tela - qy.fetchedCount());
            // The panel goes before the grid is painted: hiding it afterwards would expose, and so
            // paint, the whole grid a second time.
            if (gb) escondeAnimacao(gb);
            Abre_Fecha_Grid(true, grid);
        } else if (qy.fetchedCount() < kPrimeiraLeitura) {
            qy.fetch(kPrimeiraLeitura - qy.fetchedCount());
        }
        contagem = qy.knownCount();
        if (contagem < 0) {
            if (total && qy.countApart()) {
                QPointer<QLabel> rotulo = total;
                QObject::disconnect(m_contagens.value(&qy));
                m_contagens.insert(&qy, QObject::connect(&qy, &ListQuery::countReady, total, [rotulo](int n) {
                    if (rotulo) rotulo->setText(QString::number(n));
                }));
                qy.requestCount();
                contagem = qy.knownCount(); // known already when the count could not be sent away
            } else {
                contagem = qy.exactCount();
                qy.setCurrentRow(posicao);
            }
        }
    }
    // No rows: the grid kept the last list's number of rows while searching; it has none now.
    if (qy.isEmpty() && grid && !grid->linkActive()) grid->setLinkActive(false);

    // 11-15.
    if (total) total->setText(contagem < 0 ? QStringLiteral("...") : QString::number(contagem));
    if (gb) Mostra_Animacao_Pesquisa(false, gb);
    if (texto) {
        if (qy.isEmpty())
            grid::Abre_Fecha_Texto(true, texto, Texto_Sem_Resultados());
        else
            grid::Abre_Fecha_Texto(false, texto);
    }
    return contagem;
}

void ListaUtil::Abre_Fecha_Grid(bool on, DbGrid* grid) {
    if (!grid) return;
    Grid_Upgrade(grid);
    grid->setLinkActive(on);
    if (on) {
        // Raising repaints the whole grid (titles, bars, frame): only when something shown lies
        // over it. A quick search's new rows need only the rows' area painted.
        if (cobertoPorIrmao(grid)) grid->raise();
        grid->viewport()->update();
    }
    QCoreApplication::processEvents();
}

void grid::Abre_Fecha_Texto(bool on, QPlainTextEdit* memo, const QString& texto) {
    if (!memo) return;
    memo->setVisible(on);
    memo->raise();
    if (!texto.isNull()) memo->setPlainText(texto);
    QCoreApplication::processEvents();
}

SearchAnimation* ListaUtil::Animacao_Pesquisa(QGroupBox* gb) const {
    const int i = gb ? helpContext(gb) : 0;
    if (i <= 0 || i > m_paineis.size() || !m_paineis[i - 1]) return nullptr;
    return m_paineis[i - 1]->findChild<SearchAnimation*>();
}

void ListaUtil::Mostra_Animacao_Pesquisa(bool on, QGroupBox* gb) {
    if (!gb) return;
    if (m_animacaoAdiada == gb) m_animacaoAdiada.clear();
    const int i = helpContext(gb);
    if (i <= 0 || i > m_paineis.size()) {
        // First search of this group box: its panel, white with a thin grey border.
        auto* painel = new PainelAnimacao(gb);
        painel->setObjectName(QStringLiteral("PnAnimacao"));
        painel->setGeometry(gb->contentsRect());
        // It paints all of itself: what it covers (the grid) is not painted beneath it.
        painel->setAttribute(Qt::WA_OpaquePaintEvent);
        auto* lay = new QVBoxLayout(painel);
        lay->setContentsMargins(1, 1, 1, 1);
        auto* anim = new SearchAnimation(painel);
        lay->addWidget(anim);
        m_paineis.append(painel);
        gb->setProperty("HelpContext", int(m_paineis.size()));
        painel->show();
        painel->raise();
        anim->start();
        return;
    }
    QFrame* painel = m_paineis[i - 1];
    if (!painel) return;
    painel->setGeometry(gb->contentsRect());
    painel->setVisible(on);
    painel->raise();
    if (auto* anim = painel->findChild<SearchAnimation*>()) on ? anim->start() : anim->stop();
    QCoreApplication::processEvents();
}

void ListaUtil::mostraAnimacaoAdiada(QGroupBox* gb) {
    m_animacaoAdiada = gb;
    QTimer::singleShot(0, gb, [this, gb] {
        if (m_animacaoAdiada != gb) return;
        m_animacaoAdiada.clear();
        Mostra_Animacao_Pesquisa(true, gb);
    });
}

void ListaUtil::escondeAnimacao(QGroupBox* gb) {
    if (m_animacaoAdiada == gb) m_animacaoAdiada.clear();
    const int i = helpContext(gb);
    QFrame* painel = i > 0 && i <= m_paineis.size() ? m_paineis[i - 1].data() : nullptr;
    if (!painel) return;
    if (auto* anim = painel->findChild<SearchAnimation*>()) anim->stop();
    painel->hide();
}

void ListaUtil::Grid_Upgrade(DbGrid* grid) {
    if (!grid) return;
    if (grid->property(grid::tag::Propriedade).toInt() == grid::tag::GridOrdenavel &&
        !grid->titleClickHandler && !grid->drawTitleHandler) {
        grid->titleClickHandler = [this](DbGrid* g, int c) { Ordena_Coluna(g, c); };
        grid->drawTitleHandler = [this](DbGrid* g, QPainter* p, const QRect& r, int c) {
            Desenha_Seta_Ordem(g, p, r, c);
        };
    }
    if (!grid->wheelDownHandler && !grid->wheelUpHandler) {
        grid->wheelDownHandler = [this](QObject* s, Qt::KeyboardModifiers m, QPoint p, bool& h) {
            OnMouseWheelDown_Grid(s, m, p, h);
        };
        grid->wheelUpHandler = [this](QObject* s, Qt::KeyboardModifiers m, QPoint p, bool& h) {
            OnMouseWheelUp_Grid(s, m, p, h);
        };
    }
    const QVariant hint = grid->property("Hint");
    const QString h = hint.isValid() ? hint.toString() : grid->toolTip();
    if (!grid->keyPressHandler && h.toLower() == QStringLiteral("keypress"))
        grid->keyPressHandler = [this](QObject* s, QChar& k) { OnKeyPress_Pesquisa_Grid(s, k); };
}

void ListaUtil::Ordena_Coluna(DbGrid* grid, int coluna) {
    ListQuery* qy = grid ? grid->query() : nullptr;
    if (!qy || coluna < 0 || coluna >= grid->columnCountBound()) return;
    // Only fields read from the statement can order it.
    const QString campo = grid->column(coluna).field;
    const ListField* def = qy->fieldDef(campo);
    const int f = qy->fieldIndex(campo);
    if ((def && def->computed) || f < 0 || qy->isComputed(f)) return;

    // Text is ordered as a reader expects (case and accents aside): by the field's own ordering.
    const QString ordem = def && !def->ordem.isEmpty() ? def->ordem : campo;
    const QStringList linhas = qy->lines();
    const QString estado = qy->filter;
    QVector<QString> marcas;
    for (int c = 0; c < grid->columnCountBound(); ++c) {
        marcas << grid->column(c).sortMark;
        grid->column(c).sortMark.clear();
    }
    Abre_Fecha_Grid(false, grid);
    for (int i = 0; i < linhas.size(); ++i) {
        if (!(QLatin1Char(' ') + linhas[i]).contains(QStringLiteral("order by"), Qt::CaseInsensitive))
            continue;
        const bool eraDesc =
            linhas[i].toLower() == (QStringLiteral("order by ") + ordem + QStringLiteral(" desc")).toLower();
        const QString marca = eraDesc ? QStringLiteral("asc") : QStringLiteral("desc");
        grid->column(coluna).sortMark = marca;
        qy->filter = campo + QLatin1Char(' ') + marca;
        qy->setLine(i, QStringLiteral("order by ") + ordem + QLatin1Char(' ') + marca);
    }
    try {
        abreComRetentativa(*qy);
    } catch (const db::Error&) {
        // The list goes back to the ordering it had, and the error goes on to the caller.
        qy->setLines(linhas);
        qy->filter = estado;
        for (int c = 0; c < grid->columnCountBound() && c < marcas.size(); ++c)
            grid->column(c).sortMark = marcas[c];
        try {
            abreComRetentativa(*qy);
            Abre_Fecha_Grid(true, grid);
        } catch (const db::Error&) {
        }
        throw;
    }
    Abre_Fecha_Grid(true, grid);
    grid->horizontalHeader()->viewport()->update();
}

QPixmap ListaUtil::Glifo_Ordem(int i) {
    i = i == 0 ? 0 : 1;
    if (m_glifos[i].isNull()) {
        QPixmap pm(10, 8);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 60, 60));
        QPainterPath tri;
        if (i == 0) { // descending: pointing down
            tri.moveTo(0, 1);
            tri.lineTo(10, 1);
            tri.lineTo(5, 7);
        } else {
            tri.moveTo(0, 7);
            tri.lineTo(10, 7);
            tri.lineTo(5, 1);
        }
        tri.closeSubpath();
        p.drawPath(tri);
        p.end();
        m_glifos[i] = pm;
    }
    return m_glifos[i];
}

void ListaUtil::Desenha_Seta_Ordem(DbGrid* grid, QPainter* painter, const QRect& rect, int coluna) {
    ListQuery* qy = grid ? grid->query() : nullptr;
    if (!qy || qy->filter.isEmpty() || coluna < 0 || coluna >= grid->columnCountBound()) return;
    const DbGridColumn& col = grid->column(coluna);
    if (col.sortMark.isEmpty()) return;
    const QPixmap glifo = Glifo_Ordem(qy->filter.contains(QStringLiteral("desc")) ? 0 : 1);
    const int texto = grid->horizontalHeader()->fontMetrics().horizontalAdvance(col.title);
    if (grid->columnWidth(coluna) < texto + glifo.width() + 16) {
        // Widened after this paint: changing sizes while painting would recurse.
        const int largura = texto + glifo.width() + 26;
        QMetaObject::invokeMethod(
            grid, [grid, coluna, largura] { grid->setColumnWidth(coluna, largura); }, Qt::QueuedConnection);
    }
    painter->drawPixmap(rect.right() - glifo.width() - 6, rect.top() + (rect.height() - glifo.height()) / 2,
                        glifo);
}
