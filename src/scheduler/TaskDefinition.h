#pragma once
// A task definition in the scheduler's XML form (the 2004/02 task schema). The wrapper
// classes read and write their properties straight into this tree, so everything else a
// definition holds stays as it was.
#include "scheduler/TaskResults.h"
#include "scheduler/TaskXml.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace sl {

// Names and element order of the schema, shared by the wrappers.
namespace taskxml {
inline const QString kNamespace = QStringLiteral("http://schemas.microsoft.com/windows/2004/02/mit/task");
extern const QStringList kTaskOrder;
extern const QStringList kRegistrationOrder;
extern const QStringList kTriggerOrder;
extern const QStringList kRepetitionOrder;
extern const QStringList kPrincipalOrder;
extern const QStringList kSettingsOrder;
extern const QStringList kIdleOrder;
extern const QStringList kExecOrder;
extern const QStringList kDayNames;    // Sunday .. Saturday
extern const QStringList kMonthNames;  // January .. December

QString BoolText(bool value);
// "true"/"1" true, "false"/"0" false, anything else fallback.
bool ReadBool(const QString& text, bool fallback);
}  // namespace taskxml

class TTaskDefinition {
public:
  // A new definition with the scheduler's defaults, as its NewTask gives it.
  TTaskDefinition();
  explicit TTaskDefinition(TXmlElementPtr root) : m_root(std::move(root)) {}
  // Parses a stored or imported definition; throws ETaskSchedulerError (malformed XML,
  // or a document that is not a task).
  static std::shared_ptr<TTaskDefinition> Parse(const QByteArray& bytes);
  static std::shared_ptr<TTaskDefinition> ParseText(const QString& text);

  const TXmlElementPtr& Root() const { return m_root; }
  // Replaces the whole definition; throws like Parse.
  void SetXmlText(const QString& text);
  QString XmlText() const { return sl::XmlText(*m_root); }
  std::shared_ptr<TTaskDefinition> Clone() const;

  // The top-level parts, created in schema order when asked to.
  TXmlElementPtr Part(const QString& name, bool create) const;
  // The first principal (<Principals><Principal>), created with the id "Author".
  TXmlElementPtr Principal(bool create) const;

private:
  TXmlElementPtr m_root;
};

using TTaskDefinitionPtr = std::shared_ptr<TTaskDefinition>;

}  // namespace sl
