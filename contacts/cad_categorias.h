#pragma once
// The category editor: a small modal window that creates or renames one category. Opened from
// the categories page and from the contact editor; after it closes the caller reads Confirmou
// and Codigo.

#include <QDialog>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
struct Modulos;

class TFCad_Categorias : public QDialog {
    Q_OBJECT
public:
    explicit TFCad_Categorias(Modulos& modulos, QWidget* parent = nullptr);
    ~TFCad_Categorias() override;

    // Prepares the window before it is shown modally. New: (chamadaExterna, true, true, -1,
    // "Inserir"); change: (chamadaExterna, false, false, key, "Alterar").
    void Carrega_Campos(bool chamadaExterna, bool modoInserir, bool registroNovo, int codigo,
                        const QString& texto);
    void Limpa_Campos();
    void FormShow();
    void BtConfirmarClick();
    void BtVoltarClick();

    bool Chamada_Externa = false;
    bool Modo_Inserir = false;
    bool Registro_Novo = false;
    // The category's key: 0 while a new category has none; the new key after an insert.
    int Codigo = 0;
    // True as soon as a confirmation passed its checks.
    bool Confirmou = false;

    QGroupBox* GbDados = nullptr;
    QLineEdit* EdNome = nullptr;
    QPushButton* BtConfirmar = nullptr;
    QPushButton* BtVoltar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    Modulos& m_modulos;
    // Prepared for this opening: the window system shows the window again (another workspace,
    // restored from minimized) without a new opening.
    bool m_preparada = false;
};

// The category editor of this run: created on first use (by the categories page or the contact
// editor, whichever comes first) and kept until the program ends.
TFCad_Categorias* Cad_Categorias();
