#include "core/analysis/inverse_fft.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <fftw3.h>

namespace {

/// An FFTW plan for one length, with the aligned buffers that it works on.
class InversePlan
{
public:
    explicit InversePlan(qsizetype size)
        : size_(size)
        , in_(fftw_alloc_complex(size), fftw_free)
        , out_(fftw_alloc_complex(size), fftw_free)
        , plan_(fftw_plan_dft_1d(int(size), in_.get(), out_.get(), FFTW_BACKWARD, FFTW_ESTIMATE), fftw_destroy_plan)
    {
    }

    qsizetype size() const { return size_; }

    QList<Complex> run(const QList<Complex>& spectrum)
    {
        // fftw_complex and std::complex<double> are both defined as two doubles, real part first.
        std::ranges::copy(spectrum, reinterpret_cast<Complex*>(in_.get()));
        fftw_execute(plan_.get());
        const auto* result = reinterpret_cast<const Complex*>(out_.get());
        return {result, result + size_};
    }

private:
    using Buffer = std::unique_ptr<fftw_complex[], decltype(&fftw_free)>;

    qsizetype size_;
    Buffer in_;
    Buffer out_;
    std::unique_ptr<fftw_plan_s, decltype(&fftw_destroy_plan)> plan_;
};

} // namespace

QList<Complex> inverseFft(const QList<Complex>& spectrum)
{
    // Planning costs more than transforming and is not thread-safe. Sweep after sweep asks for the same length.
    static std::mutex mutex;
    static std::unique_ptr<InversePlan> plan;
    const std::scoped_lock lock(mutex);
    if (!plan || plan->size() != spectrum.size())
        plan = std::make_unique<InversePlan>(spectrum.size());
    return plan->run(spectrum);
}
