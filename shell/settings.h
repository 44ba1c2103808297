#pragma once
// Texts an installation may want to change: the publisher's contact line, the about box's
// publisher and links, and where to get the database server. Kept in this one place.

namespace shell::settings {

inline constexpr const char* kPublisherLine = "Listavo - suporte@listavo.com.br";
inline constexpr const char* kPublisherName = "Listavo Software";
// Shown as typed; the about box opens "http://" + this and "mailto:" + the e-mail.
inline constexpr const char* kSupportPage = "www.listavo.com.br";
inline constexpr const char* kSupportEmail = "suporte@listavo.com.br";
inline constexpr const char* kFirebirdDownload = "https://firebirdsql.org/en/firebird-3-0/";

} // namespace shell::settings
