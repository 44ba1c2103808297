#include "shell/accessibility.h"

#include "data/forms/combo_acessivel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace shell {

namespace {

bool isInnerPart(QWidget* w) {
    if (w->objectName().startsWith(QLatin1String("qt_"))) return true;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) ||
            qobject_cast<QAbstractItemView*>(p))
            return true;
    return false;
}

bool isInput(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
           qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QAbstractItemView*>(w);
}

QString who(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
}

// The text of the first label tied to the control (a label whose buddy it is). A group box's
// title counts for Qt as a label of everything inside it, but says nothing of one field.
QString labelText(QAccessibleInterface* iface) {
    const auto relations = iface->relations(QAccessible::Label);
    for (const auto& r : relations)
        if (r.first && qobject_cast<QLabel*>(r.first->object())) {
            const QString t = r.first->text(QAccessible::Name).trimmed();
            if (!t.isEmpty()) return t;
        }
    return {};
}

// What a screen reader says the control is. A combo box's name is its value on Linux: only its
// label says what it is, unless it keeps its name (forms::mantemNomeAcessivel).
QString heardName(QWidget* w, QAccessibleInterface* iface) {
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && !forms::mantemNome(combo))
        return labelText(iface);
    const QString name = iface->text(QAccessible::Name).trimmed();
    return name.isEmpty() ? labelText(iface) : name;
}

int letters(const QString& s) {
    int n = 0;
    for (QChar c : s)
        if (c.isLetter()) ++n;
    return n;
}

// The access key of a caption ("&Fonte" gives 'f'); null without one.
QChar accessKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return text[i + 1].toLower();
    }
    return {};
}

QString plain(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

void menuProblems(const QString& menu, const QList<QAction*>& actions, QStringList& problems) {
    QHash<QChar, QString> seen;
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QChar k = accessKey(a->text());
        if (k.isNull()) continue;
        if (seen.contains(k))
            problems << QStringLiteral("menu \"%1\": a tecla \"%2\" serve a \"%3\" e a \"%4\"")
                            .arg(menu, k, plain(seen.value(k)), plain(a->text()));
        else
            seen.insert(k, a->text());
    }
}

// A number standing alone, or the "..." of a count on its way.
bool looksLikeCount(const QString& text) {
    static const QRegularExpression count(QStringLiteral("^\\s*(\\d[\\d.,]*|\\.\\.\\.)\\s*$"));
    return count.match(text).hasMatch();
}

bool cut(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().trimmed().isEmpty() || !l->pixmap().isNull()) return false;
        if (l->wordWrap()) return l->heightForWidth(l->width()) > l->height() + 1;
        return l->minimumSizeHint().width() > l->width() + 1;
    }
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        const QString t = plain(b->text());
        if (t.isEmpty()) return false;
        return b->fontMetrics().horizontalAdvance(t) > b->contentsRect().width() - 4;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && !qobject_cast<QToolButton*>(w)) {
        if (b->text().isEmpty()) return false;
        return b->minimumSizeHint().width() > b->width() + 1;
    }
    return false;
}

// ---- The Tab walk ----------------------------------------------------------------------------------

bool inTabChain(QWidget* w, QWidget* top) {
    return w->window() == top && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

void press(QWidget* w, int key, Qt::KeyboardModifiers mods) {
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(w, &up);
}

// One Tab (or Shift+Tab) as the user presses it in the focused control.
QWidget* step(QWidget* top, bool forward) {
    QWidget* f = top->focusWidget();
    if (!f) return nullptr;
    if (keepsTab(f))
        press(f, forward ? Qt::Key_Tab : Qt::Key_Backtab,
              forward ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
    else
        press(f, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
    return top->focusWidget();
}

// The control after (or before) `w` in the focus chain, past a trap.
QWidget* nextInChain(QWidget* w, QWidget* top, bool forward) {
    QWidget* n = w;
    for (int guard = 0; guard < 10000; ++guard) {
        n = forward ? n->nextInFocusChain() : n->previousInFocusChain();
        if (!n || n == w) return nullptr;
        if (inTabChain(n, top)) return n;
    }
    return nullptr;
}

void tabWalk(QWidget* top, QStringList& problems) {
    QList<QWidget*> chain;
    for (QWidget* w : top->findChildren<QWidget*>())
        if (inTabChain(w, top)) chain << w;
    if (chain.size() < 2) return;
    QPointer<QWidget> had = top->focusWidget();
    QWidget* start = had && inTabChain(had, top) ? had.data() : nextInChain(top, top, true);
    if (!start) return;
    start->setFocus(Qt::OtherFocusReason);
    const int limit = int(chain.size()) * 2 + 4;

    bool trapped = false;
    auto walk = [&](bool forward, QList<QWidget*>& path) {
        path = {start};
        for (int i = 0; i < limit; ++i) {
            QWidget* before = top->focusWidget();
            QWidget* after = step(top, forward);
            if (!after) return false;
            if (after == before) {
                trapped = true;
                problems << who(before) + (forward ? QStringLiteral(": Tab não sai dele")
                                                   : QStringLiteral(": Shift+Tab não sai dele"));
                after = nextInChain(before, top, forward);
                if (!after) return false;
                after->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            }
            if (after == start) return true;
            path << after;
        }
        return false;
    };

    QList<QWidget*> ida, volta;
    if (!walk(true, ida))
        problems << QStringLiteral("Tab não volta a ") + who(start) +
                        QStringLiteral(" depois de passar por todos");
    // Tab enters a group of radio buttons on its checked one; the arrows choose within it.
    auto grupoVisitado = [&ida](QWidget* w) {
        auto* r = qobject_cast<QRadioButton*>(w);
        if (!r || !r->autoExclusive() || r->isChecked()) return false;
        for (QWidget* v : ida)
            if (auto* o = qobject_cast<QRadioButton*>(v);
                o && o->autoExclusive() && o->parentWidget() == r->parentWidget())
                return true;
        return false;
    };
    for (QWidget* w : chain)
        if (!ida.contains(w) && !isInnerPart(w) && !grupoVisitado(w))
            problems << who(w) + QStringLiteral(": Tab não chega a ele");
    start->setFocus(Qt::OtherFocusReason);
    const bool closed = walk(false, volta);
    QList<QWidget*> esperada{start};
    for (qsizetype i = ida.size() - 1; i >= 1; --i)
        esperada << ida[i];
    if (!trapped && (!closed || volta != esperada))
        problems << QStringLiteral("Shift+Tab não volta pelo caminho do Tab");
    if (had) had->setFocus(Qt::OtherFocusReason);
}

} // namespace

QList<QWidget*> tabOrder(QWidget* window) {
    QList<QWidget*> ordem;
    if (!window || !window->isWindow() || !window->isVisible()) return ordem;
    QPointer<QWidget> had = window->focusWidget();
    QWidget* start = had && inTabChain(had, window) ? had.data() : nextInChain(window, window, true);
    if (!start) return ordem;
    start->setFocus(Qt::OtherFocusReason);
    ordem << start;
    for (int i = 0; i < 10000; ++i) {
        QWidget* before = window->focusWidget();
        QWidget* after = step(window, true);
        if (!after || after == before || after == start || ordem.contains(after)) break;
        ordem << after;
    }
    if (had) had->setFocus(Qt::OtherFocusReason);
    return ordem;
}

bool keepsTab(const QWidget* w) {
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return !t->tabChangesFocus() && !t->isReadOnly();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return !t->tabChangesFocus() && !t->isReadOnly();
    return false;
}

QStringList accessibilityProblems(QWidget* window) {
    QStringList problems;
    if (!window) return problems;
    // Sizes and the walk mean something only in a window on screen.
    const bool shown = window->isWindow() && window->isVisible();
    const auto widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // A hidden page or tab hides what it holds.
        if (!w->isVisibleTo(window)) continue;
        if (shown && w->objectName() == QLatin1String("qt_toolbar_ext_button") && w->isVisible()) {
            problems << who(w->parentWidget()) +
                            QStringLiteral(
                                ": comandos escondidos no botão de excesso (falta espaço na barra)");
            continue;
        }
        if (isInnerPart(w)) continue;
        if (shown && w->isVisible() && cut(w)) problems << who(w) + QStringLiteral(": texto cortado");

        auto* button = qobject_cast<QAbstractButton*>(w);
        auto* label = qobject_cast<QLabel*>(w);
        const bool focusable = (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
        if (label && !focusable) {
            // A number alone says nothing: its label says what it counts.
            if (looksLikeCount(label->text())) {
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
                if (iface && labelText(iface).isEmpty())
                    problems << who(w) + QStringLiteral(": contagem sem o rótulo do que ela conta");
            }
            continue;
        }
        if (!button && !isInput(w) && !focusable) continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        if (!iface) {
            problems << who(w) + QStringLiteral(": sem interface acessível");
            continue;
        }
        const QString name = heardName(w, iface);
        if (name.isEmpty())
            problems << who(w) + (button ? QStringLiteral(": botão sem legenda")
                                         : QStringLiteral(": sem nome acessível"));
        else if (button && letters(name) < 2)
            problems << who(w) + QStringLiteral(": o nome \"%1\" não diz o comando").arg(name);
        if (qobject_cast<QTableView*>(w) && iface->role() != QAccessible::Table)
            problems << who(w) + QStringLiteral(": grade não é anunciada como tabela");
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->tabKeyNavigation())
            problems << who(w) + QStringLiteral(": Tab anda pelas células em vez de sair");
        if (button && !qobject_cast<QToolButton*>(w) && !(w->focusPolicy() & Qt::TabFocus))
            problems << who(w) + QStringLiteral(": botão fora do Tab");
        if (label && iface->role() != QAccessible::Link)
            problems << who(w) + QStringLiteral(": rótulo que recebe o foco não é anunciado como link");
    }

    for (QMenuBar* bar : window->findChildren<QMenuBar*>())
        if (!bar->isHidden()) menuProblems(QStringLiteral("barra de menus"), bar->actions(), problems);
    for (QMenu* menu : window->findChildren<QMenu*>())
        menuProblems(plain(menu->title()), menu->actions(), problems);

    if (shown) tabWalk(window, problems);
    return problems;
}

} // namespace shell
