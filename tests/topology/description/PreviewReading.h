/*
 * Reads a written VTK preview back with VTK's legacy polydata reader and reports its point and
 * cell counts. Tests use it to check that preview files are valid.
 */
#pragma once

// Reads preview files back with VTK's own reader, the way a front end would.

#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkSmartPointer.h>

#include <string>

// Counts read from a preview; they stay zero when the reader gives no output.
struct PreviewContent
{
    bool isPolyData = false;
    long points = 0;
    long cells = 0;
    long polygons = 0;
    long lines = 0;
};

inline PreviewContent readPreview(const std::string& path)
{
    vtkNew<vtkPolyDataReader> reader;
    reader->SetFileName(path.c_str());
    PreviewContent content;
    // The file type is checked before Update, so a file that is not polydata still shows up as
    // isPolyData false.
    content.isPolyData = reader->IsFilePolyData() != 0;
    reader->Update();
    vtkPolyData* data = reader->GetOutput();
    if (!data)
        return content;
    content.points = data->GetNumberOfPoints();
    content.cells = data->GetNumberOfCells();
    content.polygons = data->GetNumberOfPolys();
    content.lines = data->GetNumberOfLines();
    return content;
}
