#pragma once
// The contact editor: the modal window in which a contact is created, changed or duplicated,
// together with its telephones and category links. The window holds the contact as it loaded it
// and as the user edits it (telephones and links included); confirming hands both to the
// contact-saving service, which writes all of it in one transaction or nothing, keeps what other
// stations changed meanwhile and reports what both changed (shown in TFConflito_Contato).

#include "contacts/contato.h"

#include <QDialog>
#include <QString>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QGroupBox;
class CheckDocEdit;
class DateEdit;
class DbGrid;
class DbLookupCombo;
class TsConsentimento;
class ListQuery;
struct Modulos;

class TFCad_Contatos : public QDialog {
    Q_OBJECT
public:
    explicit TFCad_Contatos(Modulos& modulos, QWidget* parent = nullptr);
    ~TFCad_Contatos() override;

    // Prepares the window before it is shown modally. New: (false, true, true, -1, "Inserir");
    // change: (false, false, false, key, "Alterar"); duplicate: (false, false, true, key,
    // "Duplicar"), which starts from the source's fields, telephones and links (not its consent).
    void Carrega_Campos(bool chamadaExterna, bool modoInserir, bool registroNovo, int codigo,
                        const QString& texto);
    void Limpa_Campos();
    void Atualiza_Telefones();
    void Atualiza_Categorias();

    bool Chamada_Externa = false;
    bool Modo_Inserir = false;
    bool Registro_Novo = false;
    // The working contact key: 0 for a contact not inserted yet.
    int Codigo = 0;

    // The contact as the fields, telephones and links show it now.
    contacts::Contato Contato_Atual() const;
    // Something was typed, added or removed since the window was loaded, cleared or saved.
    bool Alterado() const;

    // ---- controls ----
    QTabWidget* PageControl = nullptr;
    QWidget* TsDados = nullptr;
    QWidget* TsCategorias = nullptr;
    TsConsentimento* TsConsentimento_ = nullptr; // the consent record's tab
    QGroupBox* GbDados = nullptr;
    QLineEdit* EdForma_Tratamento = nullptr;
    QLineEdit* EdNome = nullptr;
    QLineEdit* EdEmail = nullptr;
    DateEdit* EdData_Aniversario = nullptr;
    QLineEdit* EdEmpresa = nullptr;
    QLineEdit* EdContato = nullptr;
    QLineEdit* EdCargo = nullptr;
    QLineEdit* EdSite = nullptr;
    QLineEdit* EdEndereco = nullptr;
    QLineEdit* EdCep = nullptr;
    QLineEdit* EdBairro = nullptr;
    QLineEdit* EdCidade = nullptr;
    QLineEdit* EdEstado = nullptr;
    QLineEdit* EdPais = nullptr;
    CheckDocEdit* EdCNPJ_CPF = nullptr;
    QLineEdit* EdInscricao_Estadual = nullptr;
    QLineEdit* EdDados_Bancarios = nullptr;
    QPlainTextEdit* EdObs = nullptr;

    QGroupBox* GbTelefones = nullptr;
    QLineEdit* EdDDD_DDI = nullptr;
    QLineEdit* EdTelefone = nullptr;
    DbLookupCombo* EdTipo = nullptr;
    QPushButton* BtAdicionar_Telefone = nullptr;
    QPushButton* BtExcluir_Telefone = nullptr;
    DbGrid* Grid_Telefones = nullptr;
    QLabel* lbtotal2 = nullptr;

    QGroupBox* GbCategorias = nullptr;
    DbLookupCombo* EdCategoria = nullptr;
    QPushButton* BtNova_Categoria = nullptr;
    QPushButton* BtAlterar_Categoria = nullptr;
    QPushButton* BtAdicionar = nullptr;
    QPushButton* BtExcluir = nullptr;
    DbGrid* Grid_Categoria = nullptr;
    QLabel* LbTotal = nullptr;

    QPushButton* BtConfirmar = nullptr;
    QPushButton* BtVoltar = nullptr;

    // ---- handlers ----
    void FormShow();
    void BtConfirmarClick();
    void BtVoltarClick();
    void BtAdicionar_TelefoneClick();
    void BtExcluir_TelefoneClick();
    void Grid_TelefonesKeyDown(int& key, Qt::KeyboardModifiers shift);
    void EdTipoKeyDown(int& key, Qt::KeyboardModifiers shift);
    void BtAdicionarClick();
    void BtExcluirClick();
    void Grid_CategoriaKeyDown(int& key, Qt::KeyboardModifiers shift);
    void EdCategoriaKeyDown(int& key, Qt::KeyboardModifiers shift);
    void BtNova_CategoriaClick();
    void BtAlterar_CategoriaClick();

    // Every way of closing goes through here (Voltar, Escape, the close box, confirming). Closing
    // with unsaved changes asks "Deseja salvar as alterações?" first.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montaTela();
    void marcaPrincipal();
    void abreCategoria(bool nova);
    // Saves through the service, with the conflict window and the question for a contact deleted
    // elsewhere; false (the window as typed, nothing written) when it did not save.
    bool grava(bool& novo);
    void marcaSalvo();
    Modulos& m_modulos;
    bool m_fechando = false;
    bool m_gravando = false;
    // The contact as loaded (a change); for a new or duplicated one, none.
    contacts::Contato m_carregado;
    bool m_temCarregado = false;
    // The telephones and links as the user edits them; each row of the grids has a key of its own
    // (a stored telephone's key; below 0 for one not stored yet).
    struct LinhaTelefone {
        int id;
        contacts::Telefone t;
    };
    QList<LinhaTelefone> m_telefones;
    QList<contacts::Categoria> m_categorias;
    int m_proximoId = -1;
    contacts::Contato m_inicial; // what Alterado() compares with
    std::unique_ptr<ListQuery> m_qyTelefones, m_qyCategorias;
};

// The contact editor of this run: created on first use, kept until the program ends.
TFCad_Contatos* Cad_Contatos();
