#include "data/forms/menu_botao.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace forms {

namespace {

class MenuNoBotao : public QObject {
public:
    MenuNoBotao(QPushButton* b, std::function<void(const QPoint&)> abre)
        : QObject(b), m_botao(b), m_abre(std::move(abre)) {
        // A screen reader's press (QAccessibleButton::doAction) arrives as animateClick(), whose
        // first step is pressed(); the mouse and the keys below never get that far.
        connect(b, &QPushButton::pressed, this, [this] { abreEmbaixo(); });
        b->installEventFilter(this);
    }

    bool eventFilter(QObject* o, QEvent* e) override {
        if (o != m_botao || !m_botao->isEnabled()) return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* m = static_cast<QMouseEvent*>(e);
            if (m->button() == Qt::LeftButton)
                m_abre(m_botao->mapToGlobal(m->position().toPoint() + QPoint(4, 5)));
            return true;
        }
        case QEvent::MouseButtonRelease:
            return true;
        case QEvent::KeyPress: {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (!ehTecla(k->key()) || k->modifiers() & ~Qt::KeypadModifier) return false;
            if (!k->isAutoRepeat()) abreEmbaixo();
            return true;
        }
        case QEvent::KeyRelease:
            return ehTecla(static_cast<QKeyEvent*>(e)->key());
        default:
            return false;
        }
    }

private:
    static bool ehTecla(int k) { return k == Qt::Key_Space || k == Qt::Key_Return || k == Qt::Key_Enter; }
    void abreEmbaixo() {
        m_botao->setDown(false);
        m_abre(m_botao->mapToGlobal(QPoint(0, m_botao->height())));
    }

    QPushButton* m_botao;
    std::function<void(const QPoint&)> m_abre;
};

} // namespace

void menuNoBotao(QPushButton* botao, std::function<void(const QPoint& onde)> abre) {
    new MenuNoBotao(botao, std::move(abre));
}

} // namespace forms
