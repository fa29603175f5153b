# The tests that take more than a few seconds under the sanitizers carry the
# label "slow": `ctest -LE slow` runs the quick ones while working,
# `ctest -L slow` the rest. Read by CTest after the discovered test lists.
set_tests_properties(
    OddInputs.FifteenVariablesInFifteenGroups
    OddInputs.APointFileOfHundredThousandRecordsAndSixtyColumns
    TfrmMAIN.KrigingFollowsTheResidualsAndShowsItsVariogram
    TfrmMAIN.FaultsEndTheCommandWithAMessageAndTheWindowGoesOn
    TfrmMAIN.WorkflowWritesWhatTheBatchWrites
    Gstat.KrigingVariogramAndFitAgree
    PROPERTIES LABELS slow)
