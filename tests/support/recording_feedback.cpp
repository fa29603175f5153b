/*
 * Answers the Feedback questions from queues a test fills beforehand, logging each question first.
 */
#include "support/recording_feedback.h"

#include "grids/library_trust.h"

namespace tolvar::test {

ArchiveChoice RecordingFeedback::askArchiveChoice(const std::string& caption, ArchiveChoice preset)
{
    // Logged before an answer is chosen, so a question answered by its preset still shows up.
    archiveQuestions.emplace_back(caption, preset);
    if (archiveAnswers.empty())
        return preset;
    const ArchiveChoice answer = archiveAnswers.front();
    archiveAnswers.pop_front();
    return answer;
}

}  // namespace tolvar::test

namespace tolvar::test {

std::optional<std::string> RecordingFeedback::chooseFile(const std::string& title, const std::string& proposedName,
                                                         const std::string&, const std::string&)
{
    fileQuestions.emplace_back(title, proposedName);
    if (fileAnswers.empty())
        return std::nullopt;
    auto answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

bool RecordingFeedback::allowLibraries(const LibraryConsent& consent)
{
    // Every consent question gets the same fixed answer, however many are asked.
    libraryQuestions.push_back(consent.question());
    return libraryAnswer;
}

}  // namespace tolvar::test
