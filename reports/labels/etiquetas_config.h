#pragma once
// Label sheet settings and the rules that turn them into geometry and text, apart from any
// window: the fifteen values of "etiquetas.ini", how they are written and read back, the checks
// made before a preview or a save, the sheet and label geometry, and the eight line layouts.
//
// File form: Windows-1252 text, fifteen lines each ended by CR LF, line n holding value n.
// Whole numbers as digits; decimals in the Brazilian form the dialog shows ("1.210,50"). Reading
// also takes "." as the decimal separator when the text has no comma ("5.5"). Reading falls back:
// a missing file, or any of lines 1-14 missing or unreadable (or out of its range: a size,
// margin or space below 0 or above MaxMilimetros), gives all defaults; line 15 alone missing or
// unreadable gives the default font ("Arial").

#include "shell/messages.h"

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace etiquetas {

struct Configuracao {
    int tipoFolha = 0; // 0 A4, 1 Carta, 2 Outra
    double largura = 210, altura = 297;
    int colunas = 3;
    double espacoColunas = 6;
    int linhas = 10;
    double espacoLinhas = 0;
    double superior = 5, inferior = 5, esquerda = 4, direita = 4;
    int tamanhoFonte = 10;
    int orientacao = 0; // 0 "Retrato", 1 "Paisagem"
    int layout = 1;     // 1 to 8
    int fonte = 0;      // index into nomesFontes()
    bool operator==(const Configuracao&) const = default;
};

inline constexpr int MaxEtiquetas = 48;
// The largest sheet size, margin or space, in mm (10 m: far past any paper).
inline constexpr double MaxMilimetros = 10000;
inline constexpr const char* NomeArquivo = "etiquetas.ini";

// The sheet types' list texts and their sizes in mm (none for "Outra").
QStringList tiposFolha();
std::optional<std::pair<double, double>> tamanhoFolha(int tipo);
QStringList orientacoes();
QStringList nomesFontes();
QString Get_Nome_Fonte(int indice); // "Arial" for an index out of range
QStringList descricoesLayouts();

// "1.234,50" -> 1234.5; "5,5" and "5.5" -> 5.5; blanks around and a leading "-" are allowed;
// anything else, none. Reads every text formataDecimal writes.
std::optional<double> leDecimal(const QString& texto);
// Digits only (blanks around allowed).
std::optional<int> leInteiro(const QString& texto);
// The dialog's "#,##0.00" in the Brazilian form, whatever the system's locale: "1.234,50"; every
// digit of a very large value.
QString formataDecimal(double v);

// The fifteen lines as the file holds them (without line ends).
QStringList linhas(const Configuracao& c);
// Parses file lines with the fallbacks above.
Configuracao deLinhas(const QStringList& linhas);
// Reads the file (defaults when it is missing or unreadable).
Configuracao Carrega_Configuracao(const QString& arquivo);
// Writes through a temporary file renamed into place; false with `erro` set when it failed.
bool Salva_Configuracao(const QString& arquivo, const Configuracao& c, QString* erro = nullptr);

// The checks before a preview or a save. Empty when the settings may be used; otherwise the
// warning text and the name of the field concerned ("EdColunas", "EdLargura"...).
struct Recusa {
    QString texto;
    QString campo;
    shell::MessageKind tipo = shell::MessageKind::Aviso;
};
std::optional<Recusa> Verifica(const Configuracao& c);

// The label sheet in millimetres, on the page as it is fed (landscape uses the rotated page).
struct Geometria {
    double larguraPagina = 0, alturaPagina = 0;
    double larguraEtiqueta = 0; // one column
    int alturaBanda = 0;        // screen units (3.77 per mm), row space included
    double alturaBandaMm() const { return alturaBanda / 3.77; }
    int linhasPorFolha = 0; // bands that fit between the margins, at most the configured rows
    int V = 0;
    int topos[5] = {};                 // line tops, screen units from the band's top
    static constexpr int Esquerda = 7; // text's left offset, screen units
};
Geometria Carrega_Configuracoes(const Configuracao& c);

// The fields of each of the five lines of a layout (an empty list for an unused line).
QVector<QStringList> camposLayout(int layout);
// The first field's trimmed value, then for each further field one blank and its trimmed value.
QString Carrega_Campos(const QStringList& valores);
// The five lines of one label, `valor` giving a field's text by its name.
QStringList linhasEtiqueta(int layout, const std::function<QString(const QString& campo)>& valor);

// Where label `n` (0-based, in print order) goes: filled across a row, then down, then the next
// sheet.
struct Lugar {
    int folha = 0;
    QRectF banda; // mm on the page, the band (label plus row space)
};
Lugar lugar(const Configuracao& c, const Geometria& g, int n);

} // namespace etiquetas
