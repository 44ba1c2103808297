#pragma once
// The recipient's own values in the message: the fields of the subject, the text and the HTML
// replaced by what the spool's values file holds for this recipient.
#include "sender/mime.h"

#include <string>

namespace sender {

// `pasta`: the spool folder. The values file and the recipient's row come from what `log` set in
// the environment (see compose/campos_text.h); a message without fields is left as it is.
void aplicaCampos(Mensagem& m, const std::string& pasta, const std::string& destinatario);

} // namespace sender
