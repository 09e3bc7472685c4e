/*
 * Keeps a task definition as a tree of shared TXmlElement nodes, each with a name, its own text,
 * attributes in their original order, and children. ParseXml decodes the bytes, and ParseXmlText
 * builds the tree with a stack of open elements. XmlText writes the tree back with a declaration,
 * and XmlUtf16 and XmlUtf8 encode that text. Only elements without children keep text, both when
 * reading and when writing. Ensure and SetChildText place newly created children by an optional
 * list of names, so known elements stay in their required sequence.
 */
#include "scheduler/TaskXml.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace sl {

QString TXmlElement::Attribute(const QString& name) const {
  // A linear search that returns the first match. An absent attribute and an empty value both give
  // an empty string; HasAttribute tells them apart.
  for (const auto& attribute : m_attributes)
    if (attribute.first == name) return attribute.second;
  return QString();
}

bool TXmlElement::HasAttribute(const QString& name) const {
  return std::any_of(m_attributes.begin(), m_attributes.end(), [&](const auto& a) { return a.first == name; });
}

// An existing name is updated in place, so attribute order is preserved; a new name is appended.
// With duplicate names, only the first is changed.
void TXmlElement::SetAttribute(const QString& name, const QString& value) {
  for (auto& attribute : m_attributes)
    if (attribute.first == name) {
      attribute.second = value;
      return;
    }
  m_attributes.append({name, value});
}

void TXmlElement::RemoveAttribute(const QString& name) {
  // Removes every attribute with that name, not only the first.
  m_attributes.removeIf([&](const auto& a) { return a.first == name; });
}

TXmlElementPtr TXmlElement::Child(const QString& name) const {
  for (const auto& child : m_children)
    if (child->m_name == name) return child;
  return nullptr;
}

std::vector<TXmlElementPtr> TXmlElement::ChildrenNamed(const QString& name) const {
  std::vector<TXmlElementPtr> result;
  for (const auto& child : m_children)
    if (child->m_name == name) result.push_back(child);
  return result;
}

// For example, with order {A,B,C} and children [A,X,C], Ensure("B") skips X (rank -1) and stops at
// C (rank 2 > 1), giving [A,X,B,C]. Children whose names are not in order never stop the scan.
TXmlElementPtr TXmlElement::Ensure(const QString& name, const QStringList& order) {
  if (TXmlElementPtr existing = Child(name)) return existing;
  auto created = std::make_shared<TXmlElement>(name);
  const qsizetype rank = order.indexOf(name);
  if (rank < 0) {
    m_children.push_back(created);
    return created;
  }
  // Before the first sibling that comes later in order.
  for (qsizetype i = 0; i < static_cast<qsizetype>(m_children.size()); ++i) {
    const qsizetype other = order.indexOf(m_children[i]->m_name);
    if (other > rank) {
      Insert(i, created);
      return created;
    }
  }
  m_children.push_back(created);
  return created;
}

void TXmlElement::Insert(qsizetype position, const TXmlElementPtr& child) {
  // An out-of-range position is clamped, so a negative one inserts first and an overlarge one
  // appends.
  position = std::clamp<qsizetype>(position, 0, static_cast<qsizetype>(m_children.size()));
  m_children.insert(m_children.begin() + position, child);
}

// Removes by pointer identity, so only this very node goes, not other children with the same name.
void TXmlElement::Remove(const TXmlElementPtr& child) { std::erase(m_children, child); }

void TXmlElement::RemoveChildren(const QString& name) {
  std::erase_if(m_children, [&](const TXmlElementPtr& c) { return c->m_name == name; });
}

QString TXmlElement::ChildText(const QString& name, const QString& fallback) const {
  const TXmlElementPtr child = Child(name);
  return child ? child->m_text : fallback;
}

void TXmlElement::SetChildText(const QString& name, const QString& text, const QStringList& order) {
  // An empty text removes every child of that name, not only the first.
  if (text.isEmpty()) {
    RemoveChildren(name);
    return;
  }
  Ensure(name, order)->SetText(text);
}

// A deep copy: the result shares no nodes with this tree, so changing one leaves the other as it
// was.
TXmlElementPtr TXmlElement::Clone() const {
  auto copy = std::make_shared<TXmlElement>(m_name);
  copy->m_text = m_text;
  copy->m_attributes = m_attributes;
  for (const auto& child : m_children) copy->m_children.push_back(child->Clone());
  return copy;
}

namespace {

QString DecodeXmlBytes(const QByteArray& bytes) {
  auto decode = [&](QStringConverter::Encoding encoding) {
    // ConvertInitialBom turns a leading mark into U+FEFF instead of dropping it; ParseXml removes
    // that character afterwards.
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return QString(decoder.decode(bytes));
  };
  if (bytes.startsWith("\xFF\xFE")) return decode(QStringConverter::Utf16LE);
  if (bytes.startsWith("\xFE\xFF")) return decode(QStringConverter::Utf16BE);
  // Without a mark: "<" followed by a zero byte is UTF-16 LE, a zero byte first BE.
  if (bytes.size() >= 2 && bytes[0] != 0 && bytes[1] == 0) return decode(QStringConverter::Utf16LE);
  if (bytes.size() >= 2 && bytes[0] == 0 && bytes[1] != 0) return decode(QStringConverter::Utf16BE);
  // UTF-8 is the fallback, including for input shorter than two bytes.
  return decode(QStringConverter::Utf8);
}

}  // namespace

TXmlElementPtr ParseXml(const QByteArray& bytes, QString* error) {
  QString text = DecodeXmlBytes(bytes);
  // Removes the U+FEFF that the decoder kept from a byte-order mark, so the text starts with the
  // declaration or the root.
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  return ParseXmlText(text, error);
}

TXmlElementPtr ParseXmlText(const QString& text, QString* error) {
  // The declaration names the file's encoding, which no longer applies to decoded text.
  QString body = text;
  // Only a declaration at the very start is cut; the rest of the text after "?>" is parsed.
  if (body.startsWith(QLatin1String("<?xml"))) {
    const qsizetype end = body.indexOf(QLatin1String("?>"));
    if (end > 0) body = body.mid(end + 2);
  }
  QXmlStreamReader reader(body);
  // With namespace processing off, qualifiedName keeps a prefixed name such as "p:Task" whole.
  reader.setNamespaceProcessing(false);
  TXmlElementPtr root;
  // The stack of elements not yet closed; its back is the parent of the next element and receives
  // any text.
  std::vector<TXmlElementPtr> open;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      auto element = std::make_shared<TXmlElement>(reader.qualifiedName().toString());
      for (const QXmlStreamAttribute& attribute : reader.attributes())
        element->SetAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
      if (open.empty()) {
        if (root) {
          if (error) *error = QStringLiteral("more than one document element");
          return nullptr;
        }
        root = element;
      } else {
        open.back()->Append(element);
      }
      open.push_back(element);
    } else if (token == QXmlStreamReader::EndElement) {
      if (!open.empty()) {
        // Text between child elements is layout only.
        if (!open.back()->Children().empty()) open.back()->SetText(QString());
        open.pop_back();
      }
    } else if (token == QXmlStreamReader::Characters && !open.empty()) {
      // Character data can arrive in several tokens, so it is appended. Whitespace between
      // children also collects here until the element's end clears it.
      open.back()->SetText(open.back()->Text() + reader.text().toString());
    }
  }
  // Three cases fail: a reader error, a document without any element, and elements left open at
  // the end.
  if (reader.hasError() || !root || !open.empty()) {
    if (error)
      *error = reader.hasError() ? QStringLiteral("%1 (line %2, column %3)")
                                       .arg(reader.errorString())
                                       .arg(reader.lineNumber())
                                       .arg(reader.columnNumber())
                                 : QStringLiteral("no document element");
    return nullptr;
  }
  return root;
}

namespace {

void WriteElement(QXmlStreamWriter& writer, const TXmlElement& element) {
  writer.writeStartElement(element.Name());
  for (const auto& attribute : element.Attributes()) writer.writeAttribute(attribute.first, attribute.second);
  // Text is written only for elements without children, matching what the parser keeps.
  if (element.Children().empty()) {
    if (!element.Text().isEmpty()) writer.writeCharacters(element.Text());
  } else {
    for (const auto& child : element.Children()) WriteElement(writer, *child);
  }
  writer.writeEndElement();
}

}  // namespace

QString XmlText(const TXmlElement& root, const QString& encoding) {
  QString body;
  QXmlStreamWriter writer(&body);
  // The indentation adds whitespace between children, which a later parse drops again because
  // elements with children lose their text.
  writer.setAutoFormatting(true);
  writer.setAutoFormattingIndent(2);
  WriteElement(writer, root);
  writer.writeEndDocument();
  // The writer never wrote a declaration, so one naming the caller's encoding is put in front of
  // the trimmed body.
  QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n").arg(encoding);
  text += body.trimmed();
  text += u'\n';
  return text;
}

QByteArray XmlUtf16(const TXmlElement& root) {
  // WriteBom puts the byte-order mark in front, matching the "UTF-16" that the declaration names.
  QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
  return encoder.encode(XmlText(root, QStringLiteral("UTF-16")));
}

// Written as UTF-8 without a byte-order mark.
QByteArray XmlUtf8(const TXmlElement& root) { return XmlText(root, QStringLiteral("UTF-8")).toUtf8(); }

}  // namespace sl
