#pragma once
// The content type of an attached file, from what its first bytes say and from its name, as mail
// readers and filters expect it (a PDF is "application/pdf", not "application/octet-stream").
#include <string>
#include <string_view>

namespace sender {

// `nome`: the file's name (its extension counts, in any letter case); `conteudo`: its bytes (only
// the first few kilobytes are looked at). The signature of the content decides its kind; the name
// refines it where the content cannot (a ZIP that is a .docx, a text that is a .csv) and never
// turns one kind into another: a ".pdf" without a PDF's signature is
// "application/octet-stream". Text types carry their charset when the text is not plain ASCII
// ("text/csv; charset=UTF-8", else windows-1252).
std::string tipoDeConteudo(std::string_view nome, std::string_view conteudo);

} // namespace sender
