#include "data/forms/form_util.h"

#include "data/db.h"
#include "data/forms/widgets.h"

#include "data/grid/date_edit.h"
#include "data/grid/db_grid.h"
#include "data/grid/lookup_combo.h"
#include "data/grid/tag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <set>
#include <string>

namespace {

using Kinds = std::set<std::string>;

// Our classes for the control kinds the helpers know (compared by exact class name).
const Kinds kTeclado = {"QLineEdit",      "DbLookupCombo", "QPushButton", "DateEdit",
                        "QPlainTextEdit", "CheckDocEdit",  "QCheckBox",   "QRadioButton",
                        "QComboBox",      "QSpinBox",      "QListWidget", "CheckListBox"};
const Kinds kFoco = {"QLineEdit",      "DbLookupCombo", "QPushButton", "DateEdit",
                     "QPlainTextEdit", "CheckDocEdit",  "QCheckBox",   "QRadioButton",
                     "QComboBox",      "QSpinBox",      "QListWidget", "CheckListBox"};
const Kinds kCor = {"QLineEdit",   "QGroupBox",    "QFrame",         "DbGrid",     "DateEdit",
                    "QListWidget", "CheckDocEdit", "QPlainTextEdit", "QSpinBox",   "QComboBox",
                    "QTextEdit",   "CheckListBox", "QTableWidget",   "QScrollArea"};
const Kinds kFocar = {"QLineEdit",      "DbLookupCombo", "DateEdit",     "QGroupBox", "CheckDocEdit",
                      "QPlainTextEdit", "DbGrid",        "QComboBox",    "QSpinBox",  "QCheckBox",
                      "QRadioButton",   "QPushButton",   "QListWidget",  "QFrame",    "QTextEdit",
                      "CheckListBox",   "QScrollArea",   "QTableWidget", "QTabWidget"};
// Controls whose insides are theirs: the walk over a window does not enter them.
const Kinds kFolhas = {"QLineEdit",    "DbLookupCombo", "DateEdit",       "CheckDocEdit",   "QPlainTextEdit",
                       "QTextEdit",    "QComboBox",     "QSpinBox",       "QDoubleSpinBox", "QDateEdit",
                       "QListWidget",  "CheckListBox",  "DbGrid",         "QTableWidget",   "QTableView",
                       "QTreeView",    "QTreeWidget",   "QListView",      "QPushButton",    "QCheckBox",
                       "QRadioButton", "QToolButton",   "QCalendarWidget"};

std::string cls(const QObject* o) {
    return o ? o->metaObject()->className() : "";
}
bool in(const Kinds& k, const QObject* o) {
    return o && k.count(cls(o)) > 0;
}

QColor corJanela() {
    return QApplication::palette().color(QPalette::Base);
}
QColor corBotao() {
    return QApplication::palette().color(QPalette::Button);
}

// The tab page among a widget's parents (the widget itself first), up to `niveis` levels; its
// tab widget goes to `tabs`.
QWidget* paginaDe(QWidget* w, int niveis, QTabWidget** tabs) {
    for (int i = 0; w && i <= niveis; ++i, w = w->parentWidget()) {
        QWidget* pilha = w->parentWidget();
        QWidget* dono = pilha ? pilha->parentWidget() : nullptr;
        if (pilha && dono && cls(pilha) == "QStackedWidget" && cls(dono) == "QTabWidget") {
            *tabs = static_cast<QTabWidget*>(dono);
            return w;
        }
    }
    return nullptr;
}

} // namespace

// -- the inner object that receives the controls' events --
class FormUtil::Eventos : public QObject {
public:
    explicit Eventos(FormUtil* owner) : m_owner(owner) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
            if (o->property("OnKeyDown").toString() == QLatin1String("OnKeyDown_Padrao")) {
                auto* ke = static_cast<QKeyEvent*>(e);
                int key = ke->key();
                m_owner->OnKeyDown_Padrao(o, key, ke->modifiers());
                if (key == 0) return true;
            }
            break;
        case QEvent::FocusIn:
            if (o->property("OnEnter").toString() == QLatin1String("OnEnter_Cor_Foco"))
                m_owner->OnEnter_Cor_Foco(o);
            break;
        case QEvent::FocusOut:
            if (o->property("OnExit").toString() == QLatin1String("OnExit_Cor_Normal"))
                m_owner->OnExit_Cor_Normal(o);
            break;
        default:
            break;
        }
        return false;
    }

private:
    FormUtil* m_owner;
};

const QColor FormUtil::Cor_Foco(255, 255, 234);

FormUtil::FormUtil() : m_eventos(std::make_unique<Eventos>(this)) {}

FormUtil::~FormUtil() = default;

int FormUtil::Tag(const QObject* o) {
    return o ? o->property(grid::tag::Propriedade).toInt() : 0;
}
int FormUtil::HelpContext(const QObject* o) {
    return o ? o->property("HelpContext").toInt() : 0;
}

QString FormUtil::Hint(const QObject* o) {
    if (!o) return {};
    const QVariant h = o->property("Hint");
    if (h.isValid()) return h.toString();
    return o->isWidgetType() ? static_cast<const QWidget*>(o)->toolTip() : QString();
}

bool FormUtil::Classe(const QObject* o, const char* nome) {
    return cls(o) == nome;
}

QList<QWidget*> FormUtil::Componentes(QWidget* janela) {
    QList<QWidget*> out;
    if (!janela) return out;
    QList<QWidget*> fila{janela};
    while (!fila.isEmpty()) {
        QWidget* w = fila.takeFirst();
        for (QObject* o : w->children()) {
            if (!o->isWidgetType()) continue;
            auto* c = static_cast<QWidget*>(o);
            if (c->isWindow()) continue; // pop-ups and dialogs of their own
            out << c;
            if (!in(kFolhas, c)) fila << c;
        }
    }
    return out;
}

void FormUtil::installFilter(QWidget* c) {
    c->installEventFilter(m_eventos.get());
}

// ---- keyboard ----

void FormUtil::Prepara_Teclado_Form(QWidget* janela) {
    if (!janela || Tag(janela) < 0) return;
    // The window's own key handler would ignore events sent for the window itself; only the
    // controls' handlers act, so the window just carries the mark.
    if (!janela->property("OnKeyDown").isValid())
        janela->setProperty("OnKeyDown", QStringLiteral("OnKeyDown_Padrao"));
    for (QWidget* c : Componentes(janela))
        if (Tag(c) >= 0) Prepara_Teclado_Componente(c);
    janela->setProperty(grid::tag::Propriedade, grid::tag::TecladoPreparado);
}

void FormUtil::Prepara_Teclado_Componente(QWidget* c) {
    try {
        if (Classe(c, "DbGrid")) Grid_Upgrade(static_cast<DbGrid*>(c));
        if (in(kTeclado, c) && !c->property("OnKeyDown").isValid()) {
            c->setProperty("OnKeyDown", QStringLiteral("OnKeyDown_Padrao"));
            installFilter(c);
        }
    } catch (const std::exception&) {
    }
}

void FormUtil::OnKeyDown_Padrao(QObject* sender, int& key, Qt::KeyboardModifiers shift) {
    if (!sender || !sender->isWidgetType()) return;
    auto* c = static_cast<QWidget*>(sender);
    if (c->isWindow()) return;
    try {
        if (forms::ehEnter(key)) {
            bool mover = true;
            if (Classe(c, "DbLookupCombo")) {
                auto* combo = static_cast<DbLookupCombo*>(c);
                if (combo->listOpen()) combo->closeUp(true);
            } else if (Classe(c, "DateEdit")) {
                if (static_cast<DateEdit*>(c)->popupOpen()) return;
            } else if (Classe(c, "QComboBox")) {
                auto* combo = static_cast<QComboBox*>(c);
                if (combo->view() && combo->view()->isVisible()) return;
            } else if (Classe(c, "QPlainTextEdit")) {
                mover = false; // Enter starts a new line
            } else if (Classe(c, "QPushButton")) {
                // A focused button is pressed by Enter, as users expect everywhere.
                static_cast<QPushButton*>(c)->click();
                key = 0;
                return;
            }
            if (mover) {
                for (QWidget* n = c->nextInFocusChain(); n && n != c; n = n->nextInFocusChain()) {
                    if (n->window() != c->window() || !n->isVisible() || !n->isEnabled() || n->focusProxy() ||
                        !(n->focusPolicy() & Qt::TabFocus))
                        continue;
                    n->setFocus(Qt::TabFocusReason);
                    // Used up here, or the dialog would also press its default button.
                    key = 0;
                    break;
                }
            }
            return;
        }
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            forms::Fecha_Combos(c);
            return;
        }
        if (key == Qt::Key_Escape) {
            if (forms::Fecha_Combos(c)) {
                c->window()->close();
                key = 0;
            }
            return;
        }
        const bool ctrl = shift.testFlag(Qt::ControlModifier) || Tecla_Precionada(Qt::Key_Control);
        if (ctrl && (key == Qt::Key_T || key == Qt::Key_R)) {
            QWidget* ativo = QApplication::focusWidget();
            if (!ativo || ativo->window() != c->window()) ativo = c;
            QTabWidget* tabs = nullptr;
            if (!paginaDe(ativo, 7, &tabs) || !tabs || tabs->count() == 0) return;
            const int n = tabs->count();
            const int passo = key == Qt::Key_T ? 1 : n - 1;
            int i = tabs->currentIndex();
            for (int k = 0; k < n; ++k) {
                i = (i + passo) % n;
                if (tabs->isTabVisible(i)) {
                    tabs->setCurrentIndex(i);
                    break;
                }
            }
            key = 0;
        }
    } catch (const std::exception&) {
    }
}

// ---- focus colours ----

void FormUtil::Prepara_Foco_Form(QWidget* janela) {
    if (!janela || Tag(janela) < grid::tag::TecladoPreparado) return;
    for (QWidget* c : Componentes(janela))
        if (Tag(c) >= 0) {
            Prepara_Cor_Saida(c);
            Prepara_Cor_Entrada(c);
        }
    janela->setProperty(grid::tag::Propriedade, grid::tag::FocoPreparado);
}

void FormUtil::Prepara_Foco_Frame(QWidget* pagina) {
    if (!pagina || HelpContext(pagina) < -1) return;
    for (QWidget* c : Componentes(pagina))
        if (Tag(c) >= 0) {
            Prepara_Cor_Saida(c);
            Prepara_Cor_Entrada(c);
        }
    pagina->setProperty("HelpContext", -2);
}

void FormUtil::Prepara_Cor_Saida(QWidget* c) {
    if (!in(kFoco, c) || c->property("OnExit").isValid()) return;
    c->setProperty("OnExit", QStringLiteral("OnExit_Cor_Normal"));
    installFilter(c);
}

void FormUtil::Prepara_Cor_Entrada(QWidget* c) {
    if (!in(kFoco, c) || c->property("OnEnter").isValid()) return;
    c->setProperty("OnEnter", QStringLiteral("OnEnter_Cor_Foco"));
    installFilter(c);
}

void FormUtil::OnEnter_Cor_Foco(QObject* sender) {
    if (sender && sender->isWidgetType()) Troca_Cor(static_cast<QWidget*>(sender), Cor_Foco, corBotao());
}

void FormUtil::OnExit_Cor_Normal(QObject* sender) {
    if (sender && sender->isWidgetType()) Troca_Cor(static_cast<QWidget*>(sender), corJanela(), corBotao());
}

void FormUtil::Troca_Cor(QWidget* c, const QColor& cor, const QColor& corCheck) {
    if (!c) return;
    QPalette p = c->palette();
    if (Classe(c, "QCheckBox") || Classe(c, "QRadioButton")) {
        p.setColor(QPalette::Window, corCheck);
        p.setColor(QPalette::Button, corCheck);
    } else if (Classe(c, "DbLookupCombo")) {
        // The box and the area shown when no item is chosen.
        p.setColor(QPalette::Base, cor);
        p.setColor(QPalette::Button, cor);
    } else if (in(kCor, c)) {
        p.setColor(QPalette::Base, cor);
        if (Classe(c, "QGroupBox") || Classe(c, "QFrame") || Classe(c, "QScrollArea")) {
            p.setColor(QPalette::Window, cor);
            c->setAutoFillBackground(true);
        }
    } else {
        return;
    }
    c->setPalette(p);
}

// ---- clearing ----

void forms::Limpa_Campos_Form(QWidget* janela) {
    for (QWidget* c : FormUtil::Componentes(janela))
        if (FormUtil::Tag(c) >= grid::tag::TecladoPreparado) forms::Clear_Component(c);
    QCoreApplication::processEvents();
}

void forms::Limpa_Campos_Frame(QWidget* pagina) {
    for (QWidget* c : FormUtil::Componentes(pagina))
        if (FormUtil::Tag(c) >= grid::tag::TecladoPreparado) forms::Clear_Component(c);
}

void forms::Limpa_Componentes_Tag(QWidget* janela, int tag) {
    for (QWidget* c : FormUtil::Componentes(janela))
        if (FormUtil::Tag(c) == tag) forms::Clear_Component(c);
}

void forms::Clear_Component(QWidget* c) {
    if (!c) return;
    try {
        const std::string k = cls(c);
        if (k == "QLineEdit" || k == "DateEdit" || k == "CheckDocEdit") {
            static_cast<QLineEdit*>(c)->clear();
        } else if (k == "QPlainTextEdit") {
            static_cast<QPlainTextEdit*>(c)->clear();
        } else if (k == "QTextEdit") {
            static_cast<QTextEdit*>(c)->clear();
        } else if (k == "QListWidget") {
            static_cast<QListWidget*>(c)->clear();
        } else if (k == "DbLookupCombo") {
            static_cast<DbLookupCombo*>(c)->setKeyValue(-1);
        } else if (k == "QCheckBox" || k == "QRadioButton") {
            auto* b = static_cast<QAbstractButton*>(c);
            const bool marcar = FormUtil::Hint(c).compare(QStringLiteral("padrao"), Qt::CaseInsensitive) == 0;
            // An exclusive radio button cannot be unchecked directly.
            const bool exclusivo = b->autoExclusive();
            b->setAutoExclusive(false);
            b->setChecked(marcar);
            b->setAutoExclusive(exclusivo);
        } else if (k == "QComboBox") {
            auto* combo = static_cast<QComboBox*>(c);
            combo->setCurrentIndex(-1);
            if (combo->isEditable()) combo->clearEditText();
        } else if (k == "QSpinBox") {
            static_cast<QSpinBox*>(c)->setValue(0);
        }
    } catch (const std::exception&) {
    }
}

// ---- focusing ----

void forms::Focus_Component(QWidget* c) {
    if (!c || !in(kFocar, c)) return;
    if (!c->isVisibleTo(c->window())) {
        // Most likely on a tab that is not shown: bring the tab forward first.
        QTabWidget* tabs = nullptr;
        if (QWidget* pagina = paginaDe(c, 8, &tabs)) {
            for (QWidget* w = c; w && w != pagina; w = w->parentWidget()) {
                QTabWidget* inner = nullptr;
                if (QWidget* p = paginaDe(w, 0, &inner)) inner->setCurrentWidget(p);
            }
            tabs->setCurrentWidget(pagina);
        }
    }
    c->setFocus(Qt::OtherFocusReason);
}

bool forms::Fecha_Combos(QWidget* c) {
    if (FormUtil::Classe(c, "DbLookupCombo")) {
        auto* combo = static_cast<DbLookupCombo*>(c);
        if (combo->listOpen()) return false;
        combo->setKeyValue(-1);
        return true;
    }
    if (FormUtil::Classe(c, "QComboBox")) {
        auto* combo = static_cast<QComboBox*>(c);
        if (combo->view() && combo->view()->isVisible()) return false;
        if (combo->isEditable()) combo->clearEditText();
        combo->setCurrentIndex(-1);
        return true;
    }
    return true;
}

bool FormUtil::Tecla_Precionada(int key) {
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    switch (key) {
    case Qt::Key_Control:
        return m.testFlag(Qt::ControlModifier);
    case Qt::Key_Shift:
        return m.testFlag(Qt::ShiftModifier);
    case Qt::Key_Alt:
        return m.testFlag(Qt::AltModifier);
    case Qt::Key_Meta:
        return m.testFlag(Qt::MetaModifier);
    default:
        return false;
    }
}

int forms::Get_Codigo_Combo(DbLookupCombo* combo, int padrao) {
    if (!combo || combo->currentText().trimmed().isEmpty()) return padrao;
    return combo->keyValue();
}

// ---- grids ----

void FormUtil::zoom(QObject* sender, Qt::KeyboardModifiers shift, int passo, bool& handled) {
    if (!Classe(sender, "DbGrid")) return;
    const bool ctrl = shift.testFlag(Qt::ControlModifier) || Tecla_Precionada(Qt::Key_Control);
    const bool maiusc = shift.testFlag(Qt::ShiftModifier) || Tecla_Precionada(Qt::Key_Shift);
    if (!ctrl || !maiusc) return;
    auto* grid = static_cast<DbGrid*>(sender);
    QFont f = grid->font();
    const int tamanho = f.pointSize() + passo;
    if (tamanho >= 4 && tamanho <= 26) {
        f.setPointSize(tamanho);
        grid->setFont(f);
    }
    handled = true;
}

void FormUtil::OnMouseWheelDown_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint, bool& handled) {
    zoom(sender, shift, -2, handled);
}

void FormUtil::OnMouseWheelUp_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint, bool& handled) {
    zoom(sender, shift, +2, handled);
}

QTimer* FormUtil::Timer_Pesquisa() const {
    return m_timer;
}

void FormUtil::OnKeyPress_Pesquisa_Grid(QObject* sender, QChar& key) {
    try {
        if (!Classe(sender, "DbGrid")) return;
        auto* grid = static_cast<DbGrid*>(sender);
        ListQuery* qy = grid->query();
        if (!qy || !qy->isOpen() || qy->isEmpty() || !grid->linkActive()) return;
        if (!m_timer) {
            m_timer = new QTimer(m_eventos.get());
            m_timer->setInterval(1000);
            QObject::connect(m_timer, &QTimer::timeout, m_timer, &QTimer::stop);
        }
        if (key == QLatin1Char('\r') || key == QLatin1Char('\n')) return;
        QString texto = grid->property("Pesquisa_Grid").toString();
        if (!m_timer->isActive()) {
            texto.clear();
            m_timer->start();
        }
        texto += key;
        grid->setProperty("Pesquisa_Grid", texto);
        // The column the user sees first.
        const int coluna = grid->horizontalHeader()->logicalIndex(0);
        const int campo = grid->fieldIndexOfColumn(coluna);
        if (campo < 0) return;
        const int atual = qy->currentRow();
        int achou = qy->findPrefix(campo, texto, atual + 1);
        if (achou < 0) achou = qy->findPrefix(campo, texto, 0, atual + 1);
        if (achou >= 0) grid->goToRow(achou);
    } catch (const db::Error&) {
    }
}
