#pragma once
// The import page "Importar Contatos": loads a delimited text file or a spreadsheet into a
// preview grid, maps its columns to contact fields, and imports the rows (the run itself is
// importacao::Importador; the readers are texto.h, xls.h, pacote.h and vcard.h). A first row that
// reads as titles is taken as the grid's titles, and the columns it names map themselves
// (titulos.h). After a run, the "Relatório" tab lists what was not imported and why, and what
// was changed to fit, and saves that list beside the file.

#include "shell/hosted_page.h"
#include "transfer/import/grade.h"
#include "transfer/import/importador.h"
#include "transfer/import/tabela.h"

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTableView;
struct Modulos;

namespace importacao {
class ModeloRelatorio;
struct MapeamentoPorTitulos;
} // namespace importacao

// The file kinds of the open dialog, in the order of its filter (1-based, as the dialog counts):
// first every file the page reads, the reader chosen by the file's content and name.
enum class TipoArquivo { Suportados = 1, Texto, Xls, Csv, Xlsx, Ods, VCard };

class TFrImportar : public shell::HostedPage {
    Q_OBJECT
public:
    explicit TFrImportar(Modulos& modulos, QWidget* parent = nullptr);
    ~TFrImportar() override;

    void Inicializa() override;
    void BtCarregarClick();
    // Loads `arquivo` as the dialog's filter `tipo` says (not as its name says), the sheet
    // `planilha` of a workbook (its active one by default). An unreadable file gets an error box
    // naming it and leaves the grid empty. True when something was loaded. A vCard's fixed
    // columns are mapped to their fields at once; so are the columns a title row names.
    bool Carrega_Arquivo(const QString& arquivo, TipoArquivo tipo, int planilha = importacao::Planilha_Ativa);
    // Shows a table in the grid (the readers' output). False when it is too large to hold.
    bool Mostra_Tabela(const importacao::Tabela& tabela);
    void Numero_Colunas();
    void Coloca_Nome_Titulos();
    void Habilitar(QCheckBox* caixa);
    void MiRemover_Coluna_GridClick();
    void MiRemover_Linha_GridClick();
    // "Primeira linha contém títulos": the first row becomes the grid's titles (and maps the
    // columns it names), or a row again.
    void CkTitulosClick();
    void BtImportarClick();
    // Saves the last run's report beside the imported file; true when it was written.
    bool BtSalvar_RelatorioClick();

    // The grid column (0-based) each field reads now; -1 for an absent field.
    importacao::Mapa Mapa() const;
    // The outcome of the last run (for the page's callers and tests).
    importacao::Resultado Ultimo_Resultado;

    static QString Filtro_Abrir();

    QGroupBox *GroupBox1 = nullptr, *GbListagem = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget *TbColunas = nullptr, *TbCategorias = nullptr, *TbAvancado = nullptr, *TbRelatorio = nullptr;
    QPushButton *BtCarregar = nullptr, *BtImportar = nullptr, *BtSalvar_Relatorio = nullptr;
    std::array<QSpinBox*, importacao::Num_Campos> Numeros{};
    std::array<QCheckBox*, importacao::Num_Campos> Inexistentes{}; // null for the name and the telephones
    // Each telephone field's "Inexistente" (the first choice) or the kind of its numbers that name
    // none themselves.
    std::array<QComboBox*, importacao::Num_Telefones> TiposTelefone{};
    QLabel* LbPlanilha = nullptr;
    QComboBox* EdPlanilha = nullptr; // a workbook's sheets, shown when it has more than one
    QLabel* LbTitulos = nullptr;     // "A primeira linha parece conter os títulos das colunas"
    QCheckBox* CkTitulos = nullptr;  // "Primeira linha contém títulos"
    QListWidget* LsCategorias = nullptr;
    QRadioButton *CkNao_Importar = nullptr, *CkDuplicar = nullptr, *CkNumero = nullptr,
                 *CkAtualizar = nullptr, *CkAtualizar2 = nullptr, *CkNao_Importar2 = nullptr,
                 *CkDuplicar2 = nullptr;
    importacao::GradeImportacao* grid = nullptr;
    QLabel* LbRelatorio = nullptr;
    QTableView* GrRelatorio = nullptr;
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
    // Points each field at its column (-1: "Inexistente"), as the user would.
    void Mapeia_Campo(int campo, int coluna);
    // The mapping the grid's titles give, with the columns it composes added to the grid.
    void Mapeia_Por_Titulos();
    void Mostra_Planilhas(const importacao::Leitura& r);
    void Mostra_Relatorio();
    int Tipo_Padrao() const;
    Modulos& m_modulos;
    bool m_executando = false;
    bool m_ajustando = false; // the boxes' maxima are being changed, not their numbers
    std::array<int, importacao::Num_Campos> m_escolhidos{};
    std::array<bool, importacao::Num_Campos> m_digitados{};
    // The file shown and how it was read, for another sheet of it and for the report's place.
    QString m_arquivo;
    TipoArquivo m_tipo = TipoArquivo::Suportados;
    importacao::ModeloRelatorio* m_relatorio = nullptr;
};

namespace transfer {
// Registers the page as "FrImportar" with the main window.
void registerImportPage();
} // namespace transfer
