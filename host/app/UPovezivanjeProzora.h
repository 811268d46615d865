#pragma once
// How the windows that work beside the main window are joined to it and to its intake.
// The program and its tests wire them through these, so a test drives what a person gets.
class TfrmMain;
class TfrmUnosPodataka;
class TfrmDupliraniIdentNo;
class TfrmPrazanId;
class TfrmAnalize;

// Patient entry and the two held-set windows: they switch the intake off and on around
// their work, are shown when the intake holds a set, and have the main list read again.
void PoveziUnosIDrzaneSkupove(TfrmMain& glavni, TfrmUnosPodataka& unosPodataka, TfrmDupliraniIdentNo& dupliraniIdentNo,
                              TfrmPrazanId& prazanId);
// Hand entry ("Unos dodatnih analiza"), modal; closing it re-reads the list and the results.
void PoveziAnalize(TfrmMain& glavni, TfrmAnalize& analize);
