#pragma once
// A small element tree for task definitions: read from and written to the scheduler's
// XML form so that elements this layer does not know survive a change. Element names are
// kept as written (with any prefix); namespace declarations are ordinary attributes.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace sl {

class TXmlElement;
using TXmlElementPtr = std::shared_ptr<TXmlElement>;

class TXmlElement {
public:
  explicit TXmlElement(QString name) : m_name(std::move(name)) {}

  const QString& Name() const { return m_name; }
  // The text of an element without child elements.
  const QString& Text() const { return m_text; }
  void SetText(const QString& text) { m_text = text; }

  QString Attribute(const QString& name) const;
  bool HasAttribute(const QString& name) const;
  void SetAttribute(const QString& name, const QString& value);
  void RemoveAttribute(const QString& name);
  const QList<QPair<QString, QString>>& Attributes() const { return m_attributes; }

  const std::vector<TXmlElementPtr>& Children() const { return m_children; }
  // The first child of that name, or nullptr.
  TXmlElementPtr Child(const QString& name) const;
  std::vector<TXmlElementPtr> ChildrenNamed(const QString& name) const;
  // The first child of that name; a missing one is created at its place in order (names
  // listed there keep that sequence; others go to the end).
  TXmlElementPtr Ensure(const QString& name, const QStringList& order = {});
  void Append(const TXmlElementPtr& child) { m_children.push_back(child); }
  void Insert(qsizetype position, const TXmlElementPtr& child);
  void Remove(const TXmlElementPtr& child);
  void RemoveChildren(const QString& name);
  void ClearChildren() { m_children.clear(); }

  // Text of the child element name; fallback when there is none.
  QString ChildText(const QString& name, const QString& fallback = QString()) const;
  bool HasChild(const QString& name) const { return Child(name) != nullptr; }
  // Sets the child's text, creating it in order; an empty text removes the child.
  void SetChildText(const QString& name, const QString& text, const QStringList& order = {});

  TXmlElementPtr Clone() const;

private:
  QString m_name;
  QString m_text;
  QList<QPair<QString, QString>> m_attributes;
  std::vector<TXmlElementPtr> m_children;
};

// Parses a document. Bytes: UTF-16 (either order) or UTF-8, by byte-order mark, else by
// the first bytes. Returns nullptr with error set when the text is not well-formed.
TXmlElementPtr ParseXml(const QByteArray& bytes, QString* error = nullptr);
TXmlElementPtr ParseXmlText(const QString& text, QString* error = nullptr);

// The document as text with the declaration naming encoding, indented by two blanks.
QString XmlText(const TXmlElement& root, const QString& encoding = QStringLiteral("UTF-16"));
// The form the store keeps: UTF-16 LE with byte-order mark.
QByteArray XmlUtf16(const TXmlElement& root);
QByteArray XmlUtf8(const TXmlElement& root);

}  // namespace sl
