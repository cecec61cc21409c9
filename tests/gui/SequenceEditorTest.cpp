// The desktop host's batch sequence editor driven as a user drives it: the
// catalogue, steps added, edited in their commands' dialogs, moved and
// removed, sequence files saved and opened, runs over documents with their
// progress, cancel and summary; a sequence built here gives, run by
// `leaforax sequence`, the same files the editor's run writes.

#include "GuiTestSupport.h"
#include "fixtures/FixtureBuilder.h"
#include "fixtures/RawPdf.h"
#include "gui/DesktopHost.h"
#include "gui/MainWindow.h"
#include "gui/SequenceEditor.h"
#include "host/ParamDict.h"
#include "pdf/BatchHost.h"
#include "pdf/BatchSequence.h"
#include "support/DialogTestSupport.h"
#include "support/TestPaths.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;
using dialog_testing::Click;

QString Q(const fs::path& path) {
  return QString::fromStdString(path.string());
}

QStringList Texts(const QListWidget& list) {
  QStringList texts;
  for (int i = 0; i < list.count(); ++i) {
    texts << list.item(i)->text();
  }
  return texts;
}

template <class T>
T* Child(QWidget& parent, const char* name) {
  T* child = parent.findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) {
    qWarning("no %s named %s", T::staticMetaObject.className(), name);
  }
  return child;
}

void ClickNamed(QWidget& parent, const char* name) {
  auto* button = Child<QPushButton>(parent, name);
  QVERIFY(button != nullptr);
  QVERIFY2(button->isEnabled(), name);
  QTest::mouseClick(button, Qt::LeftButton);
}

// Runs `action` on the modal widget of type T named `name` (any, when empty)
// once it is in front, waiting as long as a run over documents may take;
// unlike WhenModal it never closes another modal widget (the run's progress
// dialog, the editor) meanwhile. The wait ends with `context`.
template <class T>
void WhenModalNamed(const QString& name, std::function<void(T&)> action, int triesLeft = 6000,
                    QObject* context = qApp) {
  QTimer::singleShot(20, context, [name, action = std::move(action), triesLeft, context]() mutable {
    auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
    if (widget != nullptr && (name.isEmpty() || widget->objectName() == name)) {
      action(*widget);
    } else if (triesLeft > 0) {
      WhenModalNamed<T>(name, std::move(action), triesLeft - 1, context);
    }
  });
}

// The keys whose values differ between two parameter dictionaries, with both values.
QString ChangedKeys(const host::ParamDict& a, const host::ParamDict& b) {
  const auto text = [](const host::ParamDict& dict, const std::string& key) {
    for (const host::ParamDict::Entry& entry : dict.Entries()) {
      if (entry.key == key) {
        return std::visit(
            [](const auto& value) -> std::string {
              using T = std::decay_t<decltype(value)>;
              if constexpr (std::is_same_v<T, host::ParamDict>) {
                return host::ParamDictToJson(value);
              } else if constexpr (std::is_same_v<T, std::string>) {
                return value;
              } else {
                return std::to_string(value);
              }
            },
            entry.value);
      }
    }
    return std::string("(missing)");
  };
  QStringList changed;
  std::vector<std::string> keys = a.Keys();
  for (const std::string& key : b.Keys()) {
    if (!a.Has(key)) {
      keys.push_back(key);
    }
  }
  for (const std::string& key : keys) {
    if (text(a, key) != text(b, key)) {
      changed << QString::fromStdString(key + " " + text(a, key) + " -> " + text(b, key));
    }
  }
  return changed.join(QStringLiteral(", "));
}

// Runs `action` on the next modal widget of type T, however long a loaded
// machine takes to show it.
template <class T>
void WhenUp(std::function<void(T&)> action) {
  WhenModalNamed<T>({}, std::move(action));
}

// A picture of the widget to look at, beside the other screenshots.
void SaveShot(QWidget& widget, const char* name) {
  const fs::path shots = fs::path(LEAFORAX_SCREENSHOT_DIR);
  fs::create_directories(shots);
  QVERIFY(QTest::qWaitForWindowExposed(&widget));
  QVERIFY(widget.grab().save(QString::fromStdString((shots / name).string())));
}

// Types over the text of a line edit as a user does.
void Retype(QLineEdit* edit, const QString& text) {
  QVERIFY(edit != nullptr);
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

// The editor opened from the window's File menu, handed to `body` from inside
// its own event loop and closed afterwards however `body` ends.
void WithEditor(gui::MainWindow& window, const std::function<void(gui::SequenceEditor&)>& body) {
  QMenu* file = window.menuBar()->findChild<QMenu*>(QStringLiteral("File"));
  QVERIFY(file != nullptr);
  QAction* action = nullptr;
  for (QAction* candidate : file->actions()) {
    if (candidate->objectName() == QLatin1String("BatchSequences")) {
      action = candidate;
    }
  }
  QVERIFY(action != nullptr);
  QCOMPARE(action->text(), QString("&Batch Sequences..."));
  bool ran = false;
  WhenUp<gui::SequenceEditor>([&](gui::SequenceEditor& editor) {
    struct CloseAfter {
      gui::SequenceEditor& editor;
      // Closed without the question about unsaved steps, which tests of
      // their own answer.
      ~CloseAfter() { editor.done(QDialog::Rejected); }
    } closeAfter{editor};
    ran = true;
    body(editor);
  });
  action->trigger();
  QVERIFY(ran);
}

// Adds the catalogue's command with that title as a step, by selecting it and
// pressing Add.
void AddStep(gui::SequenceEditor& editor, const QString& title) {
  auto* catalogue = Child<QListWidget>(editor, "catalogue");
  QVERIFY(catalogue != nullptr);
  const QList<QListWidgetItem*> found = catalogue->findItems(title, Qt::MatchExactly);
  QCOMPARE(found.size(), 1);
  catalogue->setCurrentItem(found.front());
  ClickNamed(editor, "add");
}

// Answers the next file dialog with these files of `folder` (one for a save).
void AnswerFileDialog(const fs::path& folder, const QStringList& names) {
  WhenUp<QFileDialog>([folder, names](QFileDialog& dialog) {
    dialog.setDirectory(Q(folder));
    QStringList quoted;
    for (const QString& name : names) {
      quoted << (names.size() == 1 ? name : QLatin1Char('"') + name + QLatin1Char('"'));
    }
    // Typed keys would bring up the name completer, which takes the Return
    // meant for the dialog; the text goes in whole and the dialog is accepted
    // as its Open or Save button does.
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit != nullptr);
    edit->setText(quoted.join(QLatin1Char(' ')));
    QVERIFY(QMetaObject::invokeMethod(&dialog, "accept"));
  });
}

// Presses Run..., fills in the run dialog with `fill` and the output folder,
// and returns the summary the run ends with.
QString RunThroughDialog(gui::SequenceEditor& editor, const fs::path& outputFolder,
                         const std::function<void(QDialog&)>& fill, const char* summaryShot = nullptr) {
  QString summary;
  WhenUp<gui::SequenceRunDialog>([&](gui::SequenceRunDialog& dialog) {
    fill(dialog);
    Retype(Child<QLineEdit>(dialog, "outputFolder"), Q(outputFolder));
    WhenModalNamed<QMessageBox>(QStringLiteral("SequenceSummary"), [&](QMessageBox& box) {
      summary = box.text();
      if (summaryShot != nullptr) {
        SaveShot(box, summaryShot);
      }
      box.accept();
    });
    ClickNamed(dialog, "start");
  });
  ClickNamed(editor, "run");
  return summary;
}

// The file with its /ID taken out: two writes of one document differ only there.
std::string WithoutId(const fs::path& file) {
  static const std::regex id(R"(/ID\s*\[\s*<[0-9A-Fa-f]*>\s*<[0-9A-Fa-f]*>\s*\])");
  return std::regex_replace(testing_support::FileBytes(file), id, "/ID[]");
}

int PageCount(const fs::path& file) {
  QPDF pdf;
  pdf.processFile(file.string().c_str());
  return static_cast<int>(QPDFPageDocumentHelper(pdf).getAllPages().size());
}

fs::path WriteColourPages(const fs::path& file, int pages) {
  fixtures::Document doc;
  for (int i = 0; i < pages; ++i) {
    doc.AddPage(fixtures::kLetter).Content("0." + std::to_string(i) + " g 100 100 400 500 re f");
  }
  doc.Write(file);
  return file;
}

class SequenceEditorTest : public QObject {
  Q_OBJECT

private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME",
            QByteArray::fromStdString(testing_support::TestOutputDir("sequence-editor-config").string()));
  }

  void cleanup() {
    for (QTimer* watcher : qApp->findChildren<QTimer*>(gui_test::kModalWatcher)) {
      watcher->deleteLater();
    }
  }

  // The catalogue lists every registered command by the title its handler
  // gives, in registration order; the step buttons follow the selection, and
  // a command without a dialog cannot be edited.
  void theCatalogueAndTheStepButtons() {
    gui::DesktopHost host;
    gui::MainWindow* window = host.EmptyWindow();
    window->show();
    WithEditor(*window, [&](gui::SequenceEditor& editor) {
      const QStringList expected = {"Rotate Page Content", "Scale Page Content", "Shift and Align Page Content",
                                    "Change Page Size",    "Duplicate Pages",    "Reverse Page Order",
                                    "Divide Pages",        "Move Pages",         "Insert Blank Pagess",
                                    "Scale To Margins",    "Add White Margins",  "Add Guides",
                                    "Remove Guides",       "Delete Blank Pages"};
      QCOMPARE(Texts(*Child<QListWidget>(editor, "catalogue")), expected);

      auto* steps = Child<QListWidget>(editor, "steps");
      for (const char* name : {"remove", "moveUp", "moveDown", "edit", "save", "saveAs", "run"}) {
        QVERIFY2(!Child<QPushButton>(editor, name)->isEnabled(), name);
      }
      AddStep(editor, "Remove Guides");
      AddStep(editor, "Reverse Page Order");
      AddStep(editor, "Insert Blank Pagess");
      QCOMPARE(Texts(*steps), QStringList({"Remove Guides", "Reverse Page Order", "Insert Blank Pagess"}));
      // A new step goes after the selected one.
      steps->setCurrentRow(0);
      AddStep(editor, "Scale Page Content");
      QCOMPARE(Texts(*steps),
               QStringList({"Remove Guides", "Scale Page Content", "Reverse Page Order", "Insert Blank Pagess"}));

      steps->setCurrentRow(0);
      QVERIFY(!Child<QPushButton>(editor, "edit")->isEnabled());
      QVERIFY(!Child<QPushButton>(editor, "moveUp")->isEnabled());
      ClickNamed(editor, "moveDown");
      ClickNamed(editor, "moveDown");
      QCOMPARE(Texts(*steps),
               QStringList({"Scale Page Content", "Reverse Page Order", "Remove Guides", "Insert Blank Pagess"}));
      QCOMPARE(steps->currentRow(), 2);
      ClickNamed(editor, "moveDown");
      QVERIFY(!Child<QPushButton>(editor, "moveDown")->isEnabled());
      ClickNamed(editor, "moveUp");
      QCOMPARE(steps->currentRow(), 2);
      QCOMPARE(steps->currentItem()->text(), QString("Remove Guides"));
      steps->setCurrentRow(3);
      QVERIFY(Child<QPushButton>(editor, "edit")->isEnabled());
      QCOMPARE(steps->currentItem()->text(), QString("Insert Blank Pagess"));
      ClickNamed(editor, "remove");
      QCOMPARE(Texts(*steps), QStringList({"Scale Page Content", "Reverse Page Order", "Remove Guides"}));
      QCOMPARE(steps->currentRow(), 2);
      QVERIFY(!Child<QPushButton>(editor, "edit")->isEnabled());

      // Steps hold their own parameters: the sequence lists them as the
      // handlers give them, the defaults of a new step.
      const pdf::BatchSequence sequence = editor.Sequence();
      QCOMPARE(sequence.steps.size(), std::size_t{3});
      QCOMPARE(sequence.steps[2].command, std::string("KRVO_LeaforaRemoveGuides"));
      QVERIFY(sequence.steps[0].params && sequence.steps[0].params->GetDouble("ScaleX") == 1.0);
    });
  }

  // Every command with a dialog opens it from the editor (Divide Pages wants
  // a document open, its dialog shows a page of it): OK takes what it shows
  // without a complaint, and Cancel afterwards leaves the step as OK left it.
  void everyDialogOpensFromTheEditor() {
    const fs::path dir = testing_support::TestOutputDir("sequence-editor-dialogs");
    gui::DesktopHost host;
    gui::MainWindow* window = host.OpenFile(Q(WriteColourPages(dir / "open.pdf", 2)));
    QVERIFY(window != nullptr);
    WithEditor(*window, [&](gui::SequenceEditor& editor) {
      const QStringList titles = Texts(*Child<QListWidget>(editor, "catalogue"));
      for (const QString& title : titles) {
        if (title == QLatin1String("Remove Guides")) {
          continue;
        }
        AddStep(editor, title);
        QString shown;
        QStringList messages;
        WhenUp<QDialog>([&](QDialog& dialog) {
          if (auto* alert = qobject_cast<QMessageBox*>(&dialog)) {
            messages << alert->text();
            alert->accept();
            return;
          }
          shown = dialog.objectName();
          // A dialog that refuses what it shows says so in a message box.
          WhenModalNamed<QMessageBox>(
              {},
              [&messages, &dialog](QMessageBox& box) {
                messages << box.text();
                box.accept();
                dialog.reject();
              },
              25, &dialog);
          Click(dialog_testing::Button(dialog, QDialogButtonBox::Ok));
        });
        ClickNamed(editor, "edit");
        QVERIFY2(shown.startsWith("CDlg"), qPrintable(title + ": " + shown));
        QVERIFY2(messages.isEmpty(), qPrintable(title + ": " + messages.join("; ")));

        const host::ParamDict afterOk = *editor.Sequence().steps.back().params;
        WhenUp<QDialog>([](QDialog& dialog) { Click(dialog_testing::Button(dialog, QDialogButtonBox::Cancel)); });
        ClickNamed(editor, "edit");
        const QString changed = ChangedKeys(afterOk, *editor.Sequence().steps.back().params);
        QVERIFY2(changed.isEmpty(), qPrintable(title + ": " + changed));
      }
      QCOMPARE(Child<QListWidget>(editor, "steps")->count(), titles.size() - 1);
    });
  }

  // Three steps built through the editor, the Scale and Rotate steps edited
  // in their own dialogs, saved, run over three corpus files; `leaforax
  // sequence` on the saved file and the same inputs writes the same files.
  void aSequenceBuiltHereRunsAsTheCommandLineRunsIt() {
    const std::vector<std::string> names = {"qpdf-boxes.pdf", "pdfium-cropped_text.pdf", "sample-habibi-rotated.pdf"};
    const fs::path corpus = testing_support::CorpusDir();
    for (const std::string& name : names) {
      if (!fs::exists(corpus / name)) {
        QSKIP("corpus files not found");
      }
    }
    const fs::path dir = testing_support::TestOutputDir("sequence-editor-vs-cli");
    const fs::path sequenceFile = dir / "three-steps.json";
    const fs::path guiOut = dir / "gui";
    const fs::path cliOut = dir / "cli";
    QString summary;

    gui::DesktopHost host;
    QVERIFY2(host.PluginProblem().empty(), host.PluginProblem().c_str());
    gui::MainWindow* window = host.EmptyWindow();
    window->show();
    WithEditor(*window, [&](gui::SequenceEditor& editor) {
      auto* steps = Child<QListWidget>(editor, "steps");
      AddStep(editor, "Scale Page Content");
      WhenUp<QDialog>([](QDialog& dialog) {
        QCOMPARE(dialog.objectName(), QString("CDlgScalePage"));
        Retype(Child<QComboBox>(dialog, "scaleFactor")->lineEdit(), "50");
        Click(dialog_testing::Button(dialog, QDialogButtonBox::Ok));
      });
      ClickNamed(editor, "edit");

      AddStep(editor, "Reverse Page Order");
      // A cancelled dialog leaves the step as it was.
      const pdf::BatchSequence before = editor.Sequence();
      WhenUp<QDialog>([](QDialog& dialog) {
        QCOMPARE(dialog.objectName(), QString("CDlgReversePageOrder"));
        Click(dialog_testing::Button(dialog, QDialogButtonBox::Cancel));
      });
      ClickNamed(editor, "edit");
      QVERIFY(*editor.Sequence().steps[1].params == *before.steps[1].params);

      AddStep(editor, "Rotate Page Content");
      WhenUp<QDialog>([](QDialog& dialog) {
        QCOMPARE(dialog.objectName(), QString("CDlgRotateContent"));
        Retype(Child<QComboBox>(dialog, "rotationAngle")->lineEdit(), "90");
        Click(dialog_testing::Button(dialog, QDialogButtonBox::Ok));
      });
      ClickNamed(editor, "edit");
      QCOMPARE(Texts(*steps), QStringList({"Scale Page Content", "Reverse Page Order", "Rotate Page Content"}));

      // Save asks for a file the first time.
      AnswerFileDialog(dir, {"three-steps.json"});
      ClickNamed(editor, "save");
      QCOMPARE(editor.FilePath(), Q(sequenceFile));

      summary = RunThroughDialog(editor, guiOut, [&](QDialog& dialog) {
        AnswerFileDialog(corpus, {QString::fromStdString(names[0]), QString::fromStdString(names[1]),
                                  QString::fromStdString(names[2])});
        ClickNamed(dialog, "chooseFiles");
        QCOMPARE(Child<QListWidget>(dialog, "inputList")->count(), 3);
      });
    });
    QCOMPARE(summary, QString("3 written, 0 failed."));

    // What was saved is what the dialogs set.
    const pdf::BatchSequence saved =
        pdf::LoadBatchSequence(sequenceFile.string(), [](std::string_view) { return true; });
    QCOMPARE(saved.steps.size(), std::size_t{3});
    QCOMPARE(saved.steps[0].command, std::string("KRVO_LeaforaScaleCommand"));
    QCOMPARE(saved.steps[0].params->GetDouble("ScaleX"), std::optional<double>(0.5));
    QCOMPARE(saved.steps[1].command, std::string("KRVO_LeaforaReversePageOrderCommand"));
    QCOMPARE(saved.steps[2].command, std::string("KRVO_LeaforaRotateCommand"));
    QCOMPARE(std::abs(saved.steps[2].params->GetDouble("RotationAngle").value_or(0)), 90.0);

    QProcess cli;
    QStringList arguments = {"sequence", Q(sequenceFile)};
    for (const std::string& name : names) {
      arguments << Q(corpus / name);
    }
    arguments << "--out-dir" << Q(cliOut);
    cli.start(QStringLiteral(LEAFORAX_PROGRAM), arguments);
    QVERIFY(cli.waitForFinished(120000));
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

    for (const std::string& name : names) {
      const fs::path fromGui = guiOut / name;
      const fs::path fromCli = cliOut / name;
      QVERIFY2(fs::exists(fromGui), name.c_str());
      QVERIFY2(fs::exists(fromCli), name.c_str());
      QCOMPARE(PageCount(fromGui), PageCount(corpus / name));
      QVERIFY2(WithoutId(fromGui) != WithoutId(corpus / name), name.c_str());
      QVERIFY2(WithoutId(fromGui) == WithoutId(fromCli), name.c_str());
    }
  }

  // A file the editor opens gives its steps; a file it cannot use changes nothing.
  void openingSequenceFiles() {
    const fs::path dir = testing_support::TestOutputDir("sequence-editor-open");
    const fs::path good = dir / "good.json";
    host::ParamDict params;
    params.PutDouble("ScaleX", 0.25);
    pdf::BatchSequence sequence;
    sequence.steps.push_back({"KRVO_LeaforaRemoveGuides", std::nullopt});
    sequence.steps.push_back({"KRVO_LeaforaScaleCommand", params});
    pdf::WriteBatchSequence(good.string(), sequence);
    const fs::path unknown = dir / "unknown.json";
    std::ofstream(unknown) << R"({"steps": [{"command": "KRVO_LeaforaScaleCommand"}, {"command": "KRVO_Nothing"}]})";

    gui::DesktopHost host;
    gui::MainWindow* window = host.EmptyWindow();
    window->show();
    WithEditor(*window, [&](gui::SequenceEditor& editor) {
      AnswerFileDialog(dir, {"good.json"});
      ClickNamed(editor, "open");
      auto* steps = Child<QListWidget>(editor, "steps");
      QCOMPARE(Texts(*steps), QStringList({"Remove Guides", "Scale Page Content"}));
      QCOMPARE(editor.FilePath(), Q(good));
      // The file's parameters, filled in with the command's defaults.
      const pdf::BatchSequence opened = editor.Sequence();
      QCOMPARE(opened.steps[1].params->GetDouble("ScaleX"), std::optional<double>(0.25));
      QCOMPARE(opened.steps[1].params->GetInt("PageSelection"), std::optional<std::int32_t>(0));

      QString warning;
      WhenUp<QMessageBox>([&](QMessageBox& box) {
        warning = box.text();
        box.accept();
      });
      AnswerFileDialog(dir, {"unknown.json"});
      ClickNamed(editor, "open");
      QVERIFY2(warning.contains("step 2: unknown command \"KRVO_Nothing\""), qPrintable(warning));
      QCOMPARE(Texts(*steps), QStringList({"Remove Guides", "Scale Page Content"}));
      QCOMPARE(editor.FilePath(), Q(good));
    });
  }

  // Closing, or opening another file, over steps that are not saved asks
  // first: Cancel keeps them, Discard drops them, Save writes them.
  void unsavedStepsAreAskedAbout() {
    const fs::path dir = testing_support::TestOutputDir("sequence-editor-unsaved");
    const fs::path file = dir / "steps.json";
    gui::DesktopHost host;
    gui::MainWindow* window = host.EmptyWindow();
    window->show();
    const auto answer = [](QMessageBox::StandardButton button) {
      WhenModalNamed<QMessageBox>("UnsavedSequence", [button](QMessageBox& box) { box.button(button)->click(); });
    };
    WithEditor(*window, [&](gui::SequenceEditor& editor) {
      auto* steps = Child<QListWidget>(editor, "steps");
      QVERIFY(!editor.HasUnsavedChanges());
      AddStep(editor, "Reverse Page Order");
      QVERIFY(editor.HasUnsavedChanges());
      answer(QMessageBox::Cancel);
      editor.reject();
      QVERIFY(editor.isVisible());
      QCOMPARE(Texts(*steps), QStringList({"Reverse Page Order"}));

      QVERIFY(editor.SaveFile(Q(file)));
      QVERIFY(!editor.HasUnsavedChanges());
      AddStep(editor, "Remove Guides");
      answer(QMessageBox::Discard);
      AnswerFileDialog(dir, {"steps.json"});
      ClickNamed(editor, "open");
      QCOMPARE(Texts(*steps), QStringList({"Reverse Page Order"}));

      AddStep(editor, "Remove Guides");
      answer(QMessageBox::Save);
      editor.reject();
      QVERIFY(!editor.isVisible());
    });
    const pdf::BatchSequence saved = pdf::LoadBatchSequence(file.string(), [](std::string_view) { return true; });
    QCOMPARE(saved.steps.size(), std::size_t{2});
    QCOMPARE(saved.steps[1].command, std::string("KRVO_LeaforaRemoveGuides"));
  }

  // A run over a folder: a file that is no PDF, documents a step fails on
  // (the host's reason names the page) and one whose security forbids
  // changes are listed with why, the others
  // written; a run whose outputs would
  // replace its inputs writes nothing.
  void failuresAreSummarisedAndTheRestWritten() {
    const fs::path dir = testing_support::TestOutputDir("sequence-editor-failures");
    const fs::path in = dir / "in";
    fs::create_directories(in);
    WriteColourPages(in / "a-long.pdf", 8);
    WriteColourPages(in / "b-short.pdf", 2);
    WriteColourPages(in / "c-long.pdf", 7);
    std::ofstream(in / "d-broken.pdf") << "not a PDF at all";
    // Opens without a password; changing it needs the owner's.
    QCOMPARE(QProcess::execute("qpdf", {"--encrypt", "", "owner", "256", "--modify=none", "--", Q(in / "c-long.pdf"),
                                        Q(in / "e-locked.pdf")}),
             0);
    std::ofstream(in / "notes.txt") << "not a document of the run";
    // Its second page, the sixth once reversed, cannot be decoded.
    fixtures::WriteRawPdf(
        in / "f-damaged.pdf",
        fixtures::RawPagesOneDrawing(7, 1, fixtures::RawStream("this is not deflated data", "/Filter /FlateDecode")));
    // Pages 6 to 7 only: the short document has no such pages.
    host::ParamDict range;
    range.PutInt("PageSelection", 2);
    range.PutInt("StartPage", 5);
    range.PutInt("LastPage", 6);
    range.PutDouble("ScaleX", 0.5);
    range.PutDouble("ScaleY", 0.5);
    pdf::BatchSequence sequence;
    sequence.steps.push_back({"KRVO_LeaforaReversePageOrderCommand", std::nullopt});
    sequence.steps.push_back({"KRVO_LeaforaScaleCommand", range});
    const fs::path sequenceFile = dir / "range.json";
    pdf::WriteBatchSequence(sequenceFile.string(), sequence);
    const fs::path out = dir / "out";

    gui::DesktopHost host;
    gui::MainWindow* window = host.EmptyWindow();
    window->show();
    QString summary;
    QString refusal;
    WithEditor(*window, [&](gui::SequenceEditor& editor) {
      QVERIFY(editor.OpenFile(Q(sequenceFile)));
      summary = RunThroughDialog(
          editor, out,
          [&](QDialog& dialog) {
            Retype(Child<QLineEdit>(dialog, "folder"), Q(in));
            QVERIFY(Child<QRadioButton>(dialog, "inputFolder")->isChecked());
          },
          "sequence-summary.png");

      // The output folder is the input folder.
      WhenUp<QMessageBox>([&](QMessageBox& box) {
        refusal = box.text();
        box.accept();
      });
      editor.Run({Q(in / "a-long.pdf")}, Q(in));
    });
    const QStringList lines = summary.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.value(0), QString("2 written, 4 failed."));
    QCOMPARE(lines.value(1), Q(in / "b-short.pdf") + ":");
    QCOMPARE(lines.value(2), QString("step 2 (Scale Page Content): its page range begins at page 6, after the last "
                                     "page (the document has 2 pages at this step)"));
    QCOMPARE(lines.value(3), Q(in / "d-broken.pdf") + ":");
    QVERIFY2(!lines.value(4).isEmpty(), qPrintable(summary));
    QCOMPARE(lines.value(5), Q(in / "e-locked.pdf") + ":");
    QCOMPARE(lines.value(6), QString("Security settings do not permit document editing."));
    QCOMPARE(lines.value(7), Q(in / "f-damaged.pdf") + ":");
    QCOMPARE(lines.value(8),
             QString("step 2 (Scale Page Content): page 2 (now page 6): its content stream cannot be decoded (error "
                     "decoding stream data for object 11 0: stream inflate: inflate: data: incorrect "
                     "header check)"));
    QVERIFY(!fs::exists(out / "f-damaged.pdf"));
    QVERIFY(!fs::exists(out / "e-locked.pdf"));
    QVERIFY(fs::exists(out / "a-long.pdf"));
    QVERIFY(fs::exists(out / "c-long.pdf"));
    QVERIFY(!fs::exists(out / "b-short.pdf"));
    QVERIFY(!fs::exists(out / "d-broken.pdf"));
    QCOMPARE(PageCount(out / "a-long.pdf"), 8);

    QVERIFY2(refusal.contains("which would be overwritten"), qPrintable(refusal));
    QCOMPARE(PageCount(in / "a-long.pdf"), 8);
    QVERIFY(testing_support::FileBytes(in / "a-long.pdf") != testing_support::FileBytes(out / "a-long.pdf"));
  }

  // Cancel stops the run after the document in hand: it is written, the
  // rest are not begun.
  void cancelStopsBetweenDocuments() {
    const fs::path dir = testing_support::TestOutputDir("sequence-editor-cancel");
    const QStringList inputs = {Q(WriteColourPages(dir / "one.pdf", 3)), Q(WriteColourPages(dir / "two.pdf", 3)),
                                Q(WriteColourPages(dir / "three.pdf", 3))};
    const fs::path out = dir / "out";

    gui::DesktopHost host;
    gui::MainWindow* window = host.EmptyWindow();
    window->show();
    QString summary;
    QString progressLabel;
    WithEditor(*window, [&](gui::SequenceEditor& editor) {
      AddStep(editor, "Reverse Page Order");
      connect(&editor, &gui::SequenceEditor::runDocumentFinished, &editor, [&](int index) {
        if (index != 0) {
          return;
        }
        auto* progress = editor.findChild<QProgressDialog*>(QStringLiteral("SequenceProgress"));
        QVERIFY(progress != nullptr);
        progressLabel = progress->labelText();
        SaveShot(*progress, "sequence-progress.png");
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
      });
      WhenModalNamed<QMessageBox>(QStringLiteral("SequenceSummary"), [&](QMessageBox& box) {
        summary = box.text();
        box.accept();
      });
      editor.Run(inputs, Q(out));
    });
    QVERIFY2(progressLabel.startsWith("Processing one.pdf"), qPrintable(progressLabel));
    QCOMPARE(summary, QString("1 written, 0 failed. Cancelled: 2 document(s) not processed."));
    QVERIFY(fs::exists(out / "one.pdf"));
    QCOMPARE(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
  }

  void screenshotOfTheEditor() {
    gui::DesktopHost host;
    gui::MainWindow* window = host.EmptyWindow();
    window->show();
    WithEditor(*window, [&](gui::SequenceEditor& editor) {
      AddStep(editor, "Scale Page Content");
      AddStep(editor, "Reverse Page Order");
      AddStep(editor, "Remove Guides");
      Child<QListWidget>(editor, "catalogue")->setCurrentRow(10);
      SaveShot(editor, "sequence-editor.png");
      WhenUp<gui::SequenceRunDialog>([&](gui::SequenceRunDialog& dialog) {
        Retype(Child<QLineEdit>(dialog, "folder"), "/home/user/scans");
        Retype(Child<QLineEdit>(dialog, "outputFolder"), "/home/user/scans/done");
        SaveShot(dialog, "sequence-run-dialog.png");
        dialog.reject();
      });
      ClickNamed(editor, "run");
    });
  }
};

}  // namespace

QTEST_MAIN(SequenceEditorTest)
#include "SequenceEditorTest.moc"
