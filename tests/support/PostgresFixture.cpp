// The PostgreSQL cluster that a test program's cases share under CTest: "start STATE" starts one and writes
// its folder to the file STATE (stopping one an earlier run left behind), "stop STATE" stops it and removes
// its folder and the file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tests/support/PostgresCluster.h"

namespace {

void RemoveLeftOver(const std::string& state) {
    std::ifstream file(state);
    std::string folder;
    if (!std::getline(file, folder) || folder.empty() || !std::filesystem::exists(folder)) return;
    std::string error;
    testsupport::PostgresCluster::Remove(folder, error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "start" && std::string(argv[1]) != "stop")) {
        std::cerr << "usage: quilla_postgres_fixture start|stop STATE\n";
        return 2;
    }
    const std::string state = argv[2];
    RemoveLeftOver(state);
    std::filesystem::remove(state);
    if (std::string(argv[1]) == "stop") return 0;
    std::string error;
    auto cluster = testsupport::PostgresCluster::Start({}, error);
    if (!cluster) {
        std::cerr << "postgres fixture: " << error << "\n";
        return 1;
    }
    std::ofstream(state) << cluster->Folder() << "\n";
    cluster->Release();
    std::cout << "PostgreSQL test cluster in " << cluster->Folder() << "\n";
    return 0;
}
