#pragma once
// The import page "Importar Contatos": loads a delimited text file or a spreadsheet into a
// preview grid, maps its columns to contact fields, and imports the rows (the run itself is
// importacao::Importador; the readers are texto.h, xls.h, pacote.h and vcard.h).

#include "shell/hosted_page.h"
#include "transfer/import/grade.h"
#include "transfer/import/importador.h"
#include "transfer/import/tabela.h"

#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
struct Modulos;

// The file kinds of the open dialog, in the order of its filter (1-based, as the dialog counts).
enum class TipoArquivo { Texto = 1, Xls = 2, Csv = 3, Xlsx = 4, Ods = 5, VCard = 6 };

class TFrImportar : public shell::HostedPage {
    Q_OBJECT
public:
    explicit TFrImportar(Modulos& modulos, QWidget* parent = nullptr);
    ~TFrImportar() override;

    void Inicializa() override;
    void BtCarregarClick();
    // Loads `arquivo` as the dialog's filter `tipo` says (not as its name says). An unreadable file
    // gets an error box naming it and leaves the grid empty. True when something was loaded.
    // A vCard's fixed columns are mapped to their fields at once.
    bool Carrega_Arquivo(const QString& arquivo, TipoArquivo tipo);
    // Shows a table in the grid (the readers' output). False when it is too large to hold.
    bool Mostra_Tabela(const importacao::Tabela& tabela);
    void Numero_Colunas();
    void Coloca_Nome_Titulos();
    void Habilitar(QCheckBox* caixa);
    void MiRemover_Coluna_GridClick();
    void MiRemover_Linha_GridClick();
    void BtImportarClick();

    // The grid column (0-based) each field reads now; -1 for an absent field.
    importacao::Mapa Mapa() const;
    // The outcome of the last run (for the page's callers and tests).
    importacao::Resultado Ultimo_Resultado;

    static QString Filtro_Abrir();

    QGroupBox *GroupBox1 = nullptr, *GbListagem = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *TbColunas = nullptr, *TbCategorias = nullptr, *TbAvancado = nullptr;
    QPushButton *BtCarregar = nullptr, *BtImportar = nullptr;
    std::array<QSpinBox*, importacao::Num_Campos> Numeros{};
    std::array<QCheckBox*, importacao::Num_Campos> Inexistentes{}; // null for the name
    QListWidget* LsCategorias = nullptr;
    QRadioButton *CkNao_Importar = nullptr, *CkDuplicar = nullptr, *CkNumero = nullptr,
                 *CkAtualizar = nullptr, *CkAtualizar2 = nullptr, *CkNao_Importar2 = nullptr,
                 *CkDuplicar2 = nullptr;
    importacao::GradeImportacao* grid = nullptr;
    QMenu* Popup = nullptr;
    QAction *MiRemover_Coluna_Grid = nullptr, *MiRemover_Linha_Grid = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Esvazia();
    bool Vazio() const;
    importacao::Opcoes Opcoes() const;
    // The number each box was last given by the user (or by a card's fixed columns). A box's
    // maximum follows the grid's column count, which clamps its value while a narrower file is
    // loaded; the number comes back when the grid has the columns again.
    void Numero_Escolhido(int campo);
    Modulos& m_modulos;
    bool m_executando = false;
    bool m_ajustando = false; // the boxes' maxima are being changed, not their numbers
    std::array<int, importacao::Num_Campos> m_escolhidos{};
    std::array<bool, importacao::Num_Campos> m_digitados{};
    // A vCard's telephone and birthday columns (0-based; -1 for other files), which the mapping
    // table has no fields for; they follow the grid when a column is removed.
    int m_colTelefones = -1, m_colAniversario = -1;
};

namespace transfer {
// Registers the page as "FrImportar" with the main window.
void registerImportPage();
} // namespace transfer
