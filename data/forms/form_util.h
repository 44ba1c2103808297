#pragma once
// The form behaviour shared by every window: Enter/Escape/Ctrl+T/Ctrl+R keys, the focus colour,
// clearing by marks, focusing across tabs, grid zoom and type-ahead. The main program's one is
// shell::Formularios(); it has no QObject base of its own (an inner object receives the events).
//
// Marks are dynamic properties: "Tag" (its values in data/grid/tag.h) and "HelpContext" (integers,
// 0 when absent) and "Hint" (falls back to the tool tip). A control that handles a key, enter or
// exit event itself carries the property "OnKeyDown", "OnEnter" or "OnExit" and then gets none of
// the shared handlers.

#include <QColor>
#include <QPoint>
#include <QString>
#include <Qt>
#include <memory>

class QObject;
class QTimer;
class QWidget;
class DbGrid;
class DbLookupCombo;

class FormUtil {
public:
    static const QColor Cor_Foco; // 255, 255, 234

    FormUtil();
    virtual ~FormUtil();
    FormUtil(const FormUtil&) = delete;
    FormUtil& operator=(const FormUtil&) = delete;

    void Prepara_Teclado_Form(QWidget* janela);
    void Prepara_Teclado_Componente(QWidget* c);
    // `key` is a Qt key code; set to 0 when the key was used up.
    void OnKeyDown_Padrao(QObject* sender, int& key, Qt::KeyboardModifiers shift);
    void Prepara_Foco_Form(QWidget* janela);
    void Prepara_Foco_Frame(QWidget* pagina);
    void Prepara_Cor_Saida(QWidget* c);
    void Prepara_Cor_Entrada(QWidget* c);
    void OnEnter_Cor_Foco(QObject* sender);
    void OnExit_Cor_Normal(QObject* sender);
    void Troca_Cor(QWidget* c, const QColor& cor, const QColor& corCheck);
    // Whether a key is held down now. Only modifier keys (Qt::Key_Control, Key_Shift, Key_Alt,
    // Key_Meta) can be asked on every platform; other keys answer false.
    virtual bool Tecla_Precionada(int key);

    // Installed on the grids by the list runner's Grid_Upgrade.
    virtual void OnMouseWheelDown_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos,
                                       bool& handled);
    virtual void OnMouseWheelUp_Grid(QObject* sender, Qt::KeyboardModifiers shift, QPoint pos, bool& handled);
    virtual void OnKeyPress_Pesquisa_Grid(QObject* sender, QChar& key);
    // The list runner's grid preparation (the program's form helpers route it to its ListaUtil).
    virtual void Grid_Upgrade(DbGrid* grid) = 0;

    // The type-ahead timer (null until the first character typed in a grid).
    QTimer* Timer_Pesquisa() const;
    // The widgets of a window or page that the helpers walk (not the insides of a control).
    static QList<QWidget*> Componentes(QWidget* janela);

    static int Tag(const QObject* o);
    static int HelpContext(const QObject* o);
    static QString Hint(const QObject* o);
    static bool Classe(const QObject* o, const char* nome);

private:
    class Eventos;
    void zoom(QObject* sender, Qt::KeyboardModifiers shift, int passo, bool& handled);
    void installFilter(QWidget* c);
    std::unique_ptr<Eventos> m_eventos;
    QTimer* m_timer = nullptr;
};

namespace forms {
// Clearing by marks: every field of a window (or page) whose "Tag" is -1 or more, or exactly `tag`,
// goes back to empty; a check box or radio button whose "Hint" is "padrao" to checked.
void Limpa_Campos_Form(QWidget* janela);
void Limpa_Campos_Frame(QWidget* pagina);
void Limpa_Componentes_Tag(QWidget* janela, int tag);
void Clear_Component(QWidget* c);
// Empties a combo box (lookup or plain); false, and nothing done, while its list is open.
bool Fecha_Combos(QWidget* c);
// The combo's key, or `padrao` when it shows no text.
int Get_Codigo_Combo(DbLookupCombo* combo, int padrao);
// Gives `c` the focus, first bringing forward the tab pages that hold it. Leaves alone a control
// of a kind that takes no focus.
void Focus_Component(QWidget* c);
} // namespace forms
