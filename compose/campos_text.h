#pragma once
// Contact fields in a message: how a field stands in the spool's message files, the file of each
// recipient's values beside the recipient list, and the substitution `email` makes for one
// recipient. No Qt, so that a sending run stays without it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace spool::campos {

// The values of the recipients of "lista_de_envio.ini", and of the test send's list.
inline constexpr char Arquivo[] = "campos_de_envio.ini";
inline constexpr char ArquivoTeste[] = "campos_de_teste.ini";
inline constexpr char ListaTeste[] = "lista_de_teste.ini";
// The first cell of the values file's first line; the field keys follow it.
inline constexpr char Cabecalho[] = "LISTAVO-CAMPOS 1";
// What `log` tells each `email` it starts: the recipient's row in the values file (1 = the first
// recipient), and whether the run is the test send (then the test files apply).
inline constexpr char AmbienteLinha[] = "LISTAVO_CAMPOS_LINHA";
inline constexpr char AmbienteTeste[] = "LISTAVO_ENVIO_TESTE";

// A field in "email.htm", "email.txt" and "assunto.ini": U+0001, the key, optionally "|" and the
// text for an empty value, U+0002. Typed text never holds these two characters (the editor drops
// them), so nothing typed can read as a field. In "email.htm" the text after "|" is HTML.
inline constexpr char Inicio = '\x01';
inline constexpr char Fim = '\x02';
std::string marca(std::string_view chave, std::string_view padrao = {});

using Valores = std::map<std::string, std::string>;

// One value as a cell of the values file: "\" "\t" "\r" "\n" written as \\ \t \r \n, so a cell
// holds no tab and no line break.
std::string escapa(std::string_view valor);
std::string desescapa(std::string_view celula);

// The lines of the values file: the header with the keys, then one line per recipient line
// (the line as in the list, then its values in the keys' order).
struct Linha {
    std::string destinatario;
    std::vector<std::string> valores;
};
std::vector<std::string> linhasDoArquivo(const std::vector<std::string>& chaves,
                                         const std::vector<Linha>& linhas);

struct Tabela {
    std::vector<std::string> chaves;
    std::vector<Linha> linhas;
};
// Reads the lines of a values file; an empty table for lines without the header.
Tabela leTabela(const std::vector<std::string>& linhas);

// The values of one recipient: the row `numero` (from 1) when it is that recipient's, else the
// first row of the recipient; none when no row is the recipient's.
Valores valoresDe(const Tabela& t, int numero, std::string_view destinatario);

// Where the text goes: an HTML part (values escaped, line breaks as <br>), a text part (values as
// they are, line breaks as "\n"), or a header (line breaks as one blank, no control character).
enum class Modo { Html, Texto, Assunto };
// Every field of `texto` replaced by its value, or by its fallback when the value is empty (blanks
// only count as empty). Unknown keys are empty. Stray U+0001 and U+0002 are dropped.
std::string substitui(std::string_view texto, const Valores& valores, Modo modo);
// `texto` cut at every `separador` (one piece more than separators).
std::vector<std::string> separa(std::string_view texto, char separador);

} // namespace spool::campos
