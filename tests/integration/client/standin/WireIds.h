#pragma once

// The four transaction ids the program and the client library put into every envelope.
namespace standin {

inline const char* const id_config =
    "formatter::trans::Transaction<zeph::protocol::temp::Config, formatter::trans::complex::ConcreteComplex<"
    "formatter::trans::item::ConcreteItem<zeph::protocol::temp::NACK, 0, 2>, formatter::parser::modifier::OneOf<"
    "formatter::trans::item::ConcreteItem<zeph::protocol::temp::NACK, 0, 2>, formatter::trans::item::ConcreteItem<"
    "zeph::protocol::temp::ACK, 1, 1> > > >";
// ClientStart arrives under this id and ends the configuration phase; the clientend action replies
// under it.
inline const char* const id_start =
    "formatter::trans::Transaction<zeph::protocol::temp::ClientStart, formatter::trans::item::ConcreteItem<"
    "zeph::protocol::temp::ClientEnd, 1, 4> >";
// Shared by calls in both directions: only a message whose data holds function_name is treated as
// a local call.
inline const char* const id_callback =
    "formatter::trans::Transaction<formatter::trans::complex::ConcreteComplex<formatter::trans::item::ConcreteItem<"
    "zeph::protocol::temp::NotFound, 0, 0>, formatter::parser::modifier::OneOf<formatter::trans::item::ConcreteItem<"
    "zeph::protocol::temp::NACK, 0, 2>, formatter::trans::item::ConcreteItem<zeph::protocol::temp::NotFound, 0, 0>, "
    "formatter::trans::item::ConcreteItem<zeph::protocol::temp::Message, 1, 3>, formatter::trans::item::ConcreteItem<"
    "zeph::protocol::temp::ACK, 1, 1> > >, zeph::protocol::temp::RemoteCallback>";
inline const char* const id_error =
    "formatter::trans::Transaction<formatter::trans::complex::ConcreteComplex<formatter::trans::item::ConcreteItem<"
    "zeph::protocol::temp::NACK, 0, 2>, formatter::parser::modifier::OneOf<formatter::trans::item::ConcreteItem<"
    "zeph::protocol::temp::NACK, 0, 2>, formatter::trans::item::ConcreteItem<zeph::protocol::temp::ACK, 1, 1> > >, "
    "zeph::protocol::temp::Error>";

} // namespace standin
